#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/hangul.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_input.h"
#include "engine/ui/utf8.h"

namespace pk {

namespace {

TextInputPlatform* gTextInput = nullptr;

// One line of text: control characters never enter it.
std::u32string Printable(std::u32string s) {
    // Tabs and line breaks go too: "a", newline, "b" becomes "ab".
    std::erase_if(s, [](char32_t c) { return c < 0x20 || c == 0x7F; });
    return s;
}

}  // namespace

TextInputPlatform* SetTextInputPlatform(TextInputPlatform* platform) {
    TextInputPlatform* before = gTextInput;
    gTextInput = platform;
    return before;
}

TextInputPlatform* CurrentTextInputPlatform() {
    return gTextInput;
}

std::u32string InputField::Admit(std::u32string codePoints) {
    std::u32string u = ComposeHangul(Printable(std::move(codePoints)));
    size_t before = u.size();
    std::erase_if(u, [](char32_t c) { return !Text::CanDraw(c); });
    if (u.size() != before) onRefused.Invoke(Refusal::Undrawable);
    return u;
}

void InputField::HoldToLimit(std::u32string& add, int room) {
    if (characterLimit <= 0 || add.empty() || int(add.size()) <= room) return;
    add.resize(size_t(std::max(0, room)));
    onRefused.Invoke(Refusal::TooLong);
}

void InputField::SetText(const std::string& utf8) {
    std::u32string u = Admit(DecodeUtf8(utf8));
    HoldToLimit(u, characterLimit);
    std::string next = EncodeUtf8(u);
    caret_ = int(u.size());
    if (next == text_) return;
    text_ = std::move(next);
    Changed();
}

void InputField::SetCaretPosition(int position) {
    caret_ = std::clamp(position, 0, Utf8Length(text_));
}

std::string InputField::displayText() const {
    if (composition_.empty()) return text_;
    std::u32string u = DecodeUtf8(text_);
    u.insert(size_t(caret_), DecodeUtf8(composition_));
    return EncodeUtf8(u);
}

int InputField::displayCaret() const {
    return caret_ + Utf8Length(composition_);
}

void InputField::ActivateInputField() {
    if (EventSystem* es = EventSystem::current())
        es->SetSelectedObject(gameObject());
    else
        OnSelect();
}

void InputField::DeactivateInputField() {
    EventSystem* es = EventSystem::current();
    // When something else is selected, that selection is left alone and only this field's focus
    // ends.
    if (es && es->selectedObject() == gameObject())
        es->SetSelectedObject(nullptr);
    else
        OnDeselect();
}

void InputField::OnSelect() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    caret_ = Utf8Length(text_);
    composition_.clear();
    if (gTextInput) {
        auto* rt = GetComponent<RectTransform>();
        gTextInput->Begin(rt ? rt->screenRect() : Rect{}, text_, characterLimit);
    }
}

void InputField::OnDeselect() {
    if (!focused_) return;
    EndEdit();
}

void InputField::EndEdit() {
    // What the player sees stays: a syllable still being composed counts as typed.
    if (!composition_.empty()) {
        std::u32string pending = DecodeUtf8(composition_);
        composition_.clear();
        Insert(pending);
    }
    focused_ = false;
    if (gTextInput) gTextInput->End();
    onEndEdit.Invoke(text_);
}

void InputField::Insert(const std::u32string& codePoints) {
    std::u32string add = Admit(codePoints);
    std::u32string u = DecodeUtf8(text_);
    HoldToLimit(add, characterLimit - int(u.size()));
    if (add.empty()) return;
    caret_ = std::clamp(caret_, 0, int(u.size()));
    u.insert(size_t(caret_), add);
    caret_ += int(add.size());
    text_ = EncodeUtf8(u);
    Changed();
}

void InputField::Changed() {
    onValueChanged.Invoke(text_);
}

void InputField::Update() {
    if (!focused_) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    const Input& input = engine().input;
    if (const auto& edited = input.editedText()) {
        SetText(edited->text);
        SetCaretPosition(edited->caret);
        composition_.clear();  // the edit holds everything committed
    }
    if (input.textEditingEnded()) {
        composition_ = input.composition();
        DeactivateInputField();
        return;
    }
    if (!input.typedText().empty()) Insert(DecodeUtf8(input.typedText()));
    bool full = characterLimit > 0 && Utf8Length(text_) >= characterLimit;
    composition_ = full ? std::string() : input.composition();
    if (!composition_.empty()) return;  // keys belong to the composition until it is committed

    std::u32string u = DecodeUtf8(text_);
    int length = int(u.size());
    caret_ = std::clamp(caret_, 0, length);
    if (input.GetKeyDown(kKeyBackspace) && caret_ > 0) {
        u.erase(size_t(caret_ - 1), 1);
        --caret_;
        text_ = EncodeUtf8(u);
        Changed();
    } else if (input.GetKeyDown(kKeyDelete) && caret_ < length) {
        u.erase(size_t(caret_), 1);
        text_ = EncodeUtf8(u);
        Changed();
    }
    length = int(u.size());
    if (input.GetKeyDown(kKeyLeft)) caret_ = std::max(0, caret_ - 1);
    if (input.GetKeyDown(kKeyRight)) caret_ = std::min(length, caret_ + 1);
    if (input.GetKeyDown(kKeyHome)) caret_ = 0;
    if (input.GetKeyDown(kKeyEnd)) caret_ = length;
    if (input.GetKeyDown(kKeyReturn)) {
        onSubmit.Invoke(text_);
        DeactivateInputField();
    }
}

void InputField::KeepCaretInView(const Text& shown) {
    RectTransform* rt = shown.rectTransform();
    if (!focused_ || !rt) {
        scroll_ = 0;
        return;
    }
    const float width = rt->rect().width;
    const float caretRoom = float(shown.fontSize) * 0.25f;
    const std::u32string all = DecodeUtf8(shown.text);
    const std::string before = EncodeUtf8(all.substr(0, size_t(std::max(0, displayCaret()))));
    const float caret = Text::MeasureText(before, shown.fontSize, 0, shown.bold).x;
    const float total = Text::MeasureText(shown.text, shown.fontSize, 0, shown.bold).x;
    if (caret - scroll_ > width - caretRoom) scroll_ = caret - (width - caretRoom);
    if (caret - scroll_ < 0) scroll_ = caret;
    scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, total + caretRoom - width));
}

void InputField::LateUpdate() {
    if (Text* t = textComponent.get()) {
        t->text = displayText();
        KeepCaretInView(*t);
    }
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty() && composition_.empty());
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused_) DeactivateInputField();
}

}  // namespace pk
