#pragma once
// A one-line text field. A press on it gives it the focus (a press elsewhere takes it away);
// while focused it takes the platform's text input each frame: committed text
// (engine.input.typedText) is inserted at the caret, the syllable being composed
// (engine.input.composition, Hangul) is shown after the caret until it is committed.
// Backspace, Delete, Left, Right, Home and End edit; Return submits and ends editing.
// characterLimit counts code points (a Hangul syllable is one); text beyond it is dropped.
// Losing the focus keeps the visible composition as typed text. A platform whose own text
// field edits by itself (a browser's HTML field) sends the whole text and caret instead, and
// may end the editing (its keyboard closed). Taking and losing the focus ask the platform for
// text input at the field and let it go (engine/ui/text_input.h).
//
// Only what the game's fonts draw goes in: Hangul is kept in drawable forms (engine/ui/
// hangul.h), and a character neither face has is refused; a refusal (too long, undrawable) is
// told through onRefused, so the screen can say why.
//
// textComponent shows displayText(); placeholder shows while the text and composition are
// empty. While focused, the text moves along within its box so that the caret stays in view
// (textScroll: how far, in canvas units); the render layer draws it so, clipped by a mask.
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace pk {

class InputField : public Selectable, public ISelectHandler, public IDeselectHandler {
  public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // 0: none
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;  // focus lost or submitted
    UiEvent<const std::string&> onSubmit;   // Return
    enum class Refusal { TooLong, Undrawable };
    UiEvent<Refusal> onRefused;

    const std::string& text() const { return text_; }
    void SetText(const std::string& utf8);        // cut to the limit; caret to the end
    int caretPosition() const { return caret_; }  // code points into text()
    void SetCaretPosition(int position);
    const std::string& composition() const { return composition_; }
    // The text as shown: text with the composition inserted at the caret.
    std::string displayText() const;
    // Where the caret is drawn: code points into displayText().
    int displayCaret() const;

    bool isFocused() const { return focused_; }
    float textScroll() const { return scroll_; }
    void ActivateInputField();    // takes the focus
    void DeactivateInputField();  // gives it up

    void OnSelect() override;
    void OnDeselect() override;

  protected:
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    // What of the code points may enter: printable, drawable, Hangul composed.
    std::u32string Admit(std::u32string codePoints);
    // Cuts to the room left under the limit, telling a refusal when something was cut.
    void HoldToLimit(std::u32string& add, int room);
    void KeepCaretInView(const Text& shown);
    void Insert(const std::u32string& codePoints);
    void Changed();
    void EndEdit();

    std::string text_;
    std::string composition_;
    int caret_ = 0;
    bool focused_ = false;
    float scroll_ = 0;
};

}  // namespace pk
