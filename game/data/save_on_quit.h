#pragma once
// Closing the game with changes not yet written: they are sent at once, a short notice says
// so, and the program's frame loop goes on (so the notice shows and the answers come in) until
// every save is confirmed or the time limit has passed. Nothing here waits: the frame loop
// calls Step once a frame, after the frame, and quits once it says so.
//
//   QuitSave quit(*DataController::Instance);
//   while (!quit.Step()) app.Frame(engine, dt);  // a browser's frame loop calls Step itself
#include <chrono>

#include "engine/core/handle.h"

namespace pk::game {

class DataController;

inline constexpr std::chrono::milliseconds kQuitSaveLimit{5000};
inline constexpr const char* kQuitSaveNotice = "저장 중…";

class QuitSave {
  public:
    // Sends every pending save now and shows the notice, when anything is pending.
    explicit QuitSave(DataController& data, std::chrono::milliseconds limit = kQuitSaveLimit);

    // True once quitting may go on: nothing is left unsaved, or the limit has passed (a call
    // still unanswered is then abandoned, so quitting never hangs). A save that failed is
    // sent again a second later.
    bool Step();
    // Nothing was left unsaved.
    bool saved() const { return saved_; }

  private:
    using Clock = std::chrono::steady_clock;
    void GiveUp(DataController& data);

    Ref<DataController> data_;
    std::chrono::milliseconds limit_;
    Clock::time_point start_, sent_;
    bool finished_ = false;
    bool saved_ = false;
};

}  // namespace pk::game
