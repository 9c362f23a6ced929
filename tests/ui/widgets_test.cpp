#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/ui/hangul.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_input.h"
#include "engine/ui/utf8.h"
#include "tests/ui/ui_fixture.h"

namespace pk::testing {
namespace {

TEST_F(UiTest, AButtonShowsPressedWhileHeldOverItAndClicksOnlyWhenReleasedOverIt) {
    int clicks = 0;
    Button* button = MakeButton(canvasObject, "Button", {100, 100, 300, 200}, &clicks);
    auto* image = button->GetComponent<Image>();
    Frames(1);
    EXPECT_EQ(Color::White(), image->tint);

    fingers.Press(1, {200, 200});
    EXPECT_EQ(button->colors.pressedColor, image->tint);
    // The button covers x 100 to 400 and y 100 to 300, so the finger is outside but still down.
    // The tint goes back at once, and the later release counts no click.
    fingers.MoveTo(1, {900, 900});  // off the button; nothing here takes a drag
    EXPECT_EQ(Color::White(), image->tint);
    fingers.Release(1);
    EXPECT_EQ(0, clicks);

    button->interactable = false;
    Frames(1);
    EXPECT_EQ(button->colors.disabledColor, image->tint);

    auto pressed = std::make_shared<Sprite>();
    button->interactable = true;
    button->transition = Selectable::Transition::SpriteSwap;
    button->spriteState.pressedSprite = pressed;
    fingers.Press(1, {200, 200});
    EXPECT_EQ(pressed, image->activeSprite());
    fingers.Release(1);
    // The swap works through the override, which must be null again after the release. The count
    // is 1 because the first press ended off the button.
    EXPECT_EQ(nullptr, image->overrideSprite);
    EXPECT_EQ(1, clicks);
}

// One slider setup: its limits, whether it holds whole numbers only, the value passed to SetValue
// and the value it should then hold.
struct ClampCase {
    float min, max;
    bool whole;
    float set, expected;
};

class SliderValues : public UiTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SliderValues, ValuesAreHeldBetweenMinAndMax) {
    const ClampCase& c = GetParam();
    auto* slider =
        Place(canvasObject, "Slider", {0, 0, 100, 10})->gameObject()->AddComponent<Slider>();
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(c.expected, slider->value());
    slider->SetValue(c.set);  // no change, no notice
    // Of the cases below only -5 lands on the minimum: it clamps to 0, where the slider already
    // stands, so nothing is heard. The others are heard once, with the value after clamping or
    // rounding.
    EXPECT_EQ(c.expected == c.min ? std::vector<float>{} : std::vector<float>{c.expected}, heard);
}

// 3.6 becomes 4, so whole numbers round to the nearest instead of losing their fraction.
INSTANTIATE_TEST_SUITE_P(Cases, SliderValues,
                         ::testing::Values(ClampCase{0, 10, false, -5, 0},
                                           ClampCase{0, 10, false, 15, 10},
                                           ClampCase{0, 10, false, 3.3f, 3.3f},
                                           ClampCase{0, 10, true, 3.6f, 4},
                                           ClampCase{-1, 1, false, 0.5f, 0.5f}));

// A horizontal slider 400 wide at (100, 100): fill area and handle area span it.
class SliderTest : public UiTest {
  protected:
    SliderTest() {
        RectTransform* rt = Place(canvasObject, "Slider", {100, 100, 400, 40});
        rt->gameObject()->AddComponent<Image>();
        slider = rt->gameObject()->AddComponent<Slider>();
        auto* fillArea =
            CreateUIObject(engine, "Fill Area", rt->gameObject())->GetComponent<RectTransform>();
        fillArea->StretchToParent();
        fill =
            CreateUIObject(engine, "Fill", fillArea->gameObject())->GetComponent<RectTransform>();
        // No size beyond the anchors, so the fill's width is exactly the value's share of the 400
        // wide area.
        fill->sizeDelta = {};
        fill->gameObject()->AddComponent<Image>();
        auto* handleArea =
            CreateUIObject(engine, "Handle Area", rt->gameObject())->GetComponent<RectTransform>();
        handleArea->StretchToParent();
        handle = CreateUIObject(engine, "Handle", handleArea->gameObject())
                     ->GetComponent<RectTransform>();
        handle->sizeDelta = {20, 0};
        handle->gameObject()->AddComponent<Image>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        Frames(1);
    }
    Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
};

TEST_F(SliderTest, FillAndHandleFollowTheValueFromCodeAndTweens) {
    slider->SetValue(0.25f);
    Frames(1);
    // A quarter of 400 is 100, measured from the slider's left edge at 100; the handle's middle is
    // therefore at 200.
    EXPECT_NEAR(100, fill->screenRect().width, 1e-3f);
    EXPECT_NEAR(100, fill->screenRect().x, 1e-3f);
    EXPECT_NEAR(200, FingerDriver::CenterOf(*handle).x, 1e-3f);

    // A filled image shows the value by its fill amount instead of its size.
    auto* image = fill->GetComponent<Image>();
    image->type = Image::Type::Filled;
    Frames(1);
    EXPECT_NEAR(0.25f, image->fillAmount, 1e-5f);
    EXPECT_NEAR(400, fill->screenRect().width, 1e-3f);

    // The getter supplies the start, 0.25, and each step goes through SetValue. Thirty frames are
    // half of the one-second tween: 0.25 + 0.75 * 0.5 = 0.625. One frame adds 0.0125, so the
    // tolerance of 0.02 allows for being a frame off. The next 40 frames run past the end to show
    // that the value stops at 1.
    engine.tweens.To(
        slider, [s = slider] { return s->value(); }, [s = slider](float v) { s->SetValue(v); },
        1.0f, 1.0f);
    Frames(30);
    EXPECT_NEAR(0.625f, slider->value(), 0.02f);
    Frames(40);
    EXPECT_FLOAT_EQ(1, slider->value());
    EXPECT_NEAR(500, FingerDriver::CenterOf(*handle).x, 1e-3f);
}

TEST_F(SliderTest, APlayerPressesAndDragsAlongIt) {
    fingers.Press(1, {400, 120});  // three quarters along: jumps there at once
    EXPECT_NEAR(0.75f, slider->value(), 1e-4f);
    fingers.MoveTo(1, {203, 120});  // a small move already drags
    // (203 - 100) / 400 = 0.2575. The press put the handle's middle under the finger, so no grab
    // offset enters the result.
    EXPECT_NEAR(0.2575f, slider->value(), 1e-4f);
    // Left of the slider's edge at 100, so the value is held at the minimum.
    fingers.MoveTo(1, {50, 130});
    EXPECT_FLOAT_EQ(0, slider->value());
    fingers.Release(1);

    slider->interactable = false;
    // An interactable slider would jump to 0.75 here.
    fingers.Tap(1, {400, 120});
    EXPECT_FLOAT_EQ(0, slider->value());
}

TEST_F(UiTest, APressBesideAScrollbarHandleMovesOneHandleLength) {
    RectTransform* bar = Place(canvasObject, "Bar", {0, 0, 500, 40});
    bar->gameObject()->AddComponent<Image>();
    auto* scrollbar = bar->gameObject()->AddComponent<Scrollbar>();
    auto* area = CreateUIObject(engine, "Area", bar->gameObject())->GetComponent<RectTransform>();
    area->StretchToParent();
    auto* handle =
        CreateUIObject(engine, "Handle", area->gameObject())->GetComponent<RectTransform>();
    handle->sizeDelta = {};
    handle->gameObject()->AddComponent<Image>();
    scrollbar->handleRect = handle;
    // The handle takes 0.2 of the 500 wide bar, which is 100 and leaves 400 for it to travel.
    scrollbar->SetSize(0.2f);
    Frames(1);
    ASSERT_NEAR(0, handle->screenRect().x, 1e-3f);
    ASSERT_NEAR(100, handle->screenRect().width, 1e-3f);

    // The handle covers 0 to 100, so this lands beside it. The value moves by the handle's size,
    // 0.2, towards the finger and does not jump to it.
    fingers.Tap(1, {400, 20});
    EXPECT_NEAR(0.2f, scrollbar->value(), 1e-5f);
    // Value 0.2 of the free 400 pixels.
    EXPECT_NEAR(80, handle->screenRect().x, 1e-3f);
    // The handle now covers 80 to 180, so 20 is on its other side and the value steps back by 0.2.
    fingers.Tap(1, {20, 20});
    EXPECT_NEAR(0, scrollbar->value(), 1e-5f);
}

// An input field covering x 100 to 700 and y 1000 to 1100, so a tap at (300, 1050) hits it and one
// at (900, 300) misses. The listeners collect their texts in order, which lets a test check how
// often each fired as well as what it got.
class InputFieldTest : public UiTest {
  protected:
    InputFieldTest() {
        RectTransform* rt = Place(canvasObject, "Name", {100, 1000, 600, 100});
        rt->gameObject()->AddComponent<Image>();
        field = rt->gameObject()->AddComponent<InputField>();
        label = CreateUIObject(engine, "Text", rt->gameObject())->AddComponent<Text>();
        label->gameObject()->GetComponent<RectTransform>()->StretchToParent();
        hint = CreateUIObject(engine, "Placeholder", rt->gameObject())->AddComponent<Text>();
        field->textComponent = label;
        field->placeholder = hint;
        field->onSubmit.AddListener([this](const std::string& s) { submitted.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
        Frames(1);
    }
    // Gives the press and the release a frame each, so that pressing the same key again counts as
    // a new press.
    void Key(int key) {
        engine.input.PressKey(key);
        Frames(1);
        engine.input.ReleaseKey(key);
        Frames(1);
    }
    // Sends committed text and the syllable still being composed within one frame. Each call
    // replaces the composition, so an empty second argument ends it.
    void Type(const std::string& committed, const std::string& composing) {
        if (!committed.empty()) engine.input.TypeText(committed);
        engine.input.SetComposition(composing);
        Frames(1);
    }

    InputField* field;
    Text* label;
    Text* hint;
    std::vector<std::string> submitted, ended;
};

TEST_F(InputFieldTest, TypesHangulWithCompositionEditsAndSubmits) {
    EXPECT_FALSE(field->isFocused());
    Type("abc", "");
    EXPECT_EQ("", field->text());  // not focused: nothing typed goes in
    EXPECT_TRUE(hint->enabled());

    fingers.Tap(1, {300, 1050});
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(events->wantsTextInput());
    Type("홍길", "도");
    EXPECT_EQ("홍길", field->text());
    EXPECT_EQ("홍길도", field->displayText());
    EXPECT_EQ("홍길도", label->text);
    // Two committed syllables plus the composed one: the caret counts characters, not bytes.
    EXPECT_EQ(3, field->displayCaret());
    EXPECT_FALSE(hint->enabled());
    // Replaces 도 with 동 in the composition; neither has been committed.
    Type("", "동");
    Key(kKeyBackspace);  // belongs to the syllable being composed
    EXPECT_EQ("홍길", field->text());
    Type("동", "");
    EXPECT_EQ("홍길동", field->text());
    EXPECT_EQ(3, field->caretPosition());

    // The caret moves between 길 and 동, so X goes in there and the first backspace removes it. End
    // then puts the caret behind 동 for the second backspace.
    Key(kKeyLeft);
    Type("X", "");
    EXPECT_EQ("홍길X동", field->text());
    Key(kKeyBackspace);
    Key(kKeyEnd);
    Key(kKeyBackspace);
    EXPECT_EQ("홍길", field->text());

    // Return both submits and ends editing, so each listener hears the text once and focus is
    // given up.
    Key(kKeyReturn);
    EXPECT_EQ((std::vector<std::string>{"홍길"}), submitted);
    EXPECT_EQ((std::vector<std::string>{"홍길"}), ended);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(events->wantsTextInput());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsSyllables) {
    field->characterLimit = 4;
    fingers.Tap(1, {300, 1050});
    Type("가나다", "");
    // Only 라 still fits under the limit of 4; the rest is cut off, but the input is not refused as
    // a whole.
    Type("라마바", "");
    EXPECT_EQ("가나다라", field->text());
    Type("", "사");  // no room: nothing is shown as composed either
    EXPECT_EQ("가나다라", field->displayText());
    // The limit also cuts text set from code.
    field->SetText("abcdefg");
    EXPECT_EQ("abcd", field->text());
    // Control characters and broken bytes never get in as such.
    field->SetText("");
    // The newline is dropped and the lone 0xFF becomes U+FFFD, which takes three bytes in UTF-8.
    Type("a\nb\xff", "");
    EXPECT_EQ("ab\xEF\xBF\xBD", field->text());
}

TEST_F(InputFieldTest, APressElsewhereEndsEditingAndKeepsTheComposedSyllable) {
    fingers.Tap(1, {300, 1050});
    Type("한", "글");
    fingers.Tap(1, {900, 300});  // empty space
    EXPECT_FALSE(field->isFocused());
    // 글 was only being composed; losing focus adds it to the text before onEndEdit reports the
    // result.
    EXPECT_EQ("한글", field->text());
    EXPECT_EQ((std::vector<std::string>{"한글"}), ended);
    Type("더", "");
    EXPECT_EQ("한글", field->text());

    field->interactable = false;
    fingers.Tap(1, {300, 1050});
    EXPECT_FALSE(field->isFocused());
}

// The platform's side as a field sees it: what it was asked for, in order.
class RecordedTextInput : public TextInputPlatform {
  public:
    RecordedTextInput() : before_(SetTextInputPlatform(this)) {}
    ~RecordedTextInput() override { SetTextInputPlatform(before_); }
    void Begin(Rect field, const std::string& text, int limit) override {
        calls.push_back("begin " + text + " " + std::to_string(limit));
        at = field;
    }
    void End() override { calls.push_back("end"); }
    std::vector<std::string> calls;
    Rect at;

  private:
    TextInputPlatform* before_;
};

TEST_F(InputFieldTest, AsksThePlatformForTextInputAtTheFieldWhileFocused) {
    RecordedTextInput platform;
    field->characterLimit = 8;
    field->SetText("길");
    fingers.Tap(1, {300, 1050});
    ASSERT_EQ((std::vector<std::string>{"begin 길 8"}), platform.calls);
    EXPECT_EQ(field->GetComponent<RectTransform>()->screenRect(), platform.at);
    Key(kKeyReturn);
    EXPECT_EQ((std::vector<std::string>{"begin 길 8", "end"}), platform.calls);
    fingers.Tap(1, {300, 1050});
    fingers.Tap(1, {900, 300});  // a press elsewhere ends it too
    EXPECT_EQ(4u, platform.calls.size());
    EXPECT_EQ("end", platform.calls.back());
}

// A browser's HTML field edits by itself: it sends its whole text with the caret, composes
// over it, submits, or lets go when its keyboard closes.
TEST_F(InputFieldTest, TakesThePlatformFieldsWholeTextAndItsEnd) {
    RecordedTextInput platform;
    fingers.Tap(1, {300, 1050});
    struct Step {
        std::string text;  // the platform field's whole text, if it sent one
        int caret;
        std::string composing;
        std::string expectShown;
    } steps[] = {
        {"홍", 1, "", "홍"},         {"홍", 1, "기", "홍기"},
        {"홍", 1, "길", "홍길"},     {"홍길", 2, "", "홍길"},  // the syllable committed
        {"홍동길", 2, "", "홍동길"},  // a change in the middle, as a phone's keyboard makes
        {"홍길", 1, "", "홍길"},      // a deletion
    };
    for (const Step& s : steps) {
        engine.input.EditText(s.text, s.caret);
        engine.input.SetComposition(s.composing);
        Frames(1);
        EXPECT_EQ(s.expectShown, field->displayText()) << s.text << " + " << s.composing;
        EXPECT_EQ(s.caret, field->caretPosition()) << s.text;
    }
    // Its keyboard closed mid-syllable after the syllable came with the whole text: it is
    // counted once.
    engine.input.EditText("홍길동", 3);
    engine.input.SetComposition("동");
    Frames(1);
    engine.input.EditText("홍길동", 3);
    engine.input.EndTextEditing();
    Frames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ("홍길동", field->text());
    EXPECT_EQ((std::vector<std::string>{"홍길동"}), ended);
    EXPECT_EQ("end", platform.calls.back());

    // The last text and a submit in one frame: the submit carries that text.
    fingers.Tap(1, {300, 1050});
    engine.input.EditText("홍길순", 3);
    engine.input.PressKey(kKeyReturn);
    Frames(1);
    EXPECT_EQ((std::vector<std::string>{"홍길순"}), submitted);
    EXPECT_FALSE(field->isFocused());
}

TEST(TextMeasure, EstimatesFromTheFontSizeUntilTheRendererMeasures) {
    // The estimate takes a Hangul syllable as wide as the font size and a Latin letter as half of
    // that: 3 * 40 = 120 and 3 * 20 = 60. Each line is as high as the font size.
    EXPECT_EQ(Vec2(120, 40), Text::MeasureText("가나다", 40, 0));
    EXPECT_EQ(Vec2(60, 40), Text::MeasureText("abc", 40, 0));
    EXPECT_EQ(Vec2(80, 80), Text::MeasureText("가나다", 40, 100));  // wraps after two
    // The width is that of the widest line, and both are 40 here; two lines make the height 80.
    EXPECT_EQ(Vec2(40, 80), Text::MeasureText("ab\n가", 40, 0));
    // Returns the byte count as the width, so three syllables of three bytes give 9, which the
    // estimate would not.
    Text::SetMeasure([](std::string_view s, int size, float, bool) {
        return Vec2(float(s.size()), float(size));
    });
    EXPECT_EQ(Vec2(9, 12), Text::MeasureText("가나다", 12, 0));
    // The measure is set for the class, not for one object, so it has to be cleared or later tests
    // in the same process would measure in bytes.
    Text::SetMeasure({});
    EXPECT_EQ(Vec2(120, 40), Text::MeasureText("가나다", 40, 0));
}

// The input is a plain C string, so a case cannot contain a zero byte.
struct Utf8Case {
    const char* bytes;
    std::u32string expected;
};

class Utf8Decode : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decode, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(GetParam().expected, DecodeUtf8(GetParam().bytes));
}

// In the malformed cases each bad byte gives its own U+FFFD. The bytes ED A0 80 would encode the
// surrogate U+D800, which UTF-8 forbids. The last case is valid: four bytes make one character.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode,
                         ::testing::Values(Utf8Case{"a한", U"a한"},
                                           Utf8Case{"\xED\x95", U"\uFFFD\uFFFD"},  // cut short
                                           Utf8Case{"\xC0\xAF", U"\uFFFD\uFFFD"},  // overlong
                                           Utf8Case{"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"\xF0\x9F\x98\x80!", U"\U0001F600!"}));

struct HangulCase {
    std::u32string given, drawn;
};

class HangulForms : public ::testing::TestWithParam<HangulCase> {};

TEST_P(HangulForms, ComeOutAsSyllablesOrCompatibilityJamo) {
    EXPECT_EQ(GetParam().drawn, ComposeHangul(GetParam().given));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HangulForms,
    ::testing::Values(HangulCase{U"ㅋㅋㅋ맨", U"ㅋㅋㅋ맨"},              // as typed
                      HangulCase{U"\u110F\u110F\u110F맨", U"ㅋㅋㅋ맨"},  // decomposed
                      HangulCase{U"\u1112\u1161\u11AB", U"한"},          // lead vowel tail
                      HangulCase{U"\u1100\u1173", U"그"},                // lead vowel
                      HangulCase{U"그\u11AF", U"글"},                    // syllable + tail
                      HangulCase{U"글\u11AF", U"글ㄹ"},                  // closed already
                      HangulCase{U"\u1161\u11A8", U"ㅏㄱ"},              // alone
                      HangulCase{U"Keeper 7", U"Keeper 7"}));

TEST(Utf8Encode, RoundTripsKorean) {
    std::string s = "유닛이 가득 찼어요! 강화가 필요해요!";
    EXPECT_EQ(s, EncodeUtf8(DecodeUtf8(s)));
    // 15 syllables, 4 spaces and 2 exclamation marks make 21 characters, from 51 bytes.
    EXPECT_EQ(21, Utf8Length(s));
}

}  // namespace
}  // namespace pk::testing
