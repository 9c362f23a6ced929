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
// textComponent shows displayText(); placeholder shows while the text and composition are
// empty.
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
    void ActivateInputField();    // takes the focus
    void DeactivateInputField();  // gives it up

    void OnSelect() override;
    void OnDeselect() override;

  protected:
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    void Insert(const std::u32string& codePoints);
    void Changed();
    void EndEdit();

    std::string text_;
    std::string composition_;
    int caret_ = 0;
    bool focused_ = false;
};

}  // namespace pk
