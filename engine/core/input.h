#pragma once
// Pointer, key and text input for one frame. Positions are in window pixels with the origin
// at the bottom-left and y up. The windowed loop feeds it from SDL; tests and scripted runs
// inject the same events. Events queued during a frame take effect at the next BeginFrame.
// The mouse acts as finger 0 (kMouseFinger).
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pk {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, bottom-left origin, y up
    Vec2 deltaPosition;  // movement since the previous frame
    Vec2 pressPosition;  // where this finger went down
    TouchPhase phase = TouchPhase::Began;
};

// Keys the game and UI read. Printable keys use their lower-case ASCII code.
enum Key : int {
    kKeyUnknown = 0,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyLeft = 256,
    kKeyRight,
    kKeyUp,
    kKeyDown,
    kKeyHome,
    kKeyEnd,
    kKeyF1,
    kKeyF12 = kKeyF1 + 11,
};

class Input {
  public:
    static constexpr int kMouseFinger = 0;

    // Injection (thread: main). Fingers are numbered by the caller.
    void PressFinger(int fingerId, Vec2 pixel);
    void MoveFinger(int fingerId, Vec2 pixel);
    void ReleaseFinger(int fingerId);
    void PressKey(int key);
    void ReleaseKey(int key);
    void Wheel(Vec2 pixel, float amount);          // amount > 0: zoom in / scroll up
    void TypeText(const std::string& utf8);        // committed text
    void SetComposition(const std::string& utf8);  // text being composed (Hangul syllable)
    // The focused field's whole text as the platform's own text field now holds it (a
    // browser's HTML field over the game's, which edits by itself), caret in code points.
    void EditText(const std::string& utf8, int caret);
    // The platform's text field let go (its keyboard was closed): the focused field ends.
    void EndTextEditing();

    // Called by the main loop at the start of each frame: applies queued events.
    void BeginFrame();

    // This frame's state.
    int touchCount() const { return int(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_[index]; }
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* FindTouch(int fingerId) const;
    bool GetKeyDown(int key) const;  // went down this frame
    bool GetKey(int key) const;      // held
    float wheelDelta() const { return wheel_; }
    Vec2 wheelPosition() const { return wheelPos_; }
    const std::string& typedText() const { return typed_; }
    const std::string& composition() const { return composition_; }
    struct EditedText {
        std::string text;
        int caret = 0;
    };
    // The last EditText of the frame, if any.
    const std::optional<EditedText>& editedText() const { return edited_; }
    bool textEditingEnded() const { return editingEnded_; }
    bool anyInputThisFrame() const;

  private:
    enum class EventKind {
        Press,
        Move,
        Release,
        KeyDown,
        KeyUp,
        Wheel,
        Text,
        Compose,
        Edit,
        EndEditing
    };
    struct Event {
        EventKind kind;
        int id = 0;
        Vec2 pos;
        float amount = 0;
        std::string text;
    };
    std::vector<Event> queued_;
    std::vector<Touch> touches_;
    std::vector<int> keysDown_, keysHeld_;
    float wheel_ = 0;
    Vec2 wheelPos_;
    std::string typed_, composition_;
    std::optional<EditedText> edited_;
    bool editingEnded_ = false;
};

}  // namespace pk
