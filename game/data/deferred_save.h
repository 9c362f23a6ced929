#pragma once
// How a change reaches the backend.
//
// The data controller's memory is the working copy. A change to the owned units or the stage
// progress raises saveDataCount, a change to gold raises saveGoldCount, and nothing is sent
// yet: one DeferredSave per kind (the stored objects, the gold statistic) watches its counter
// and, kDelay seconds of frames after it first rose above zero, writes the whole current value
// in one call, so every change of those seconds goes out together. A direct save (the result
// panel, a gold purchase) goes at once.
//
// One save of a kind is on its way at a time. It carries the counter's value from when it was
// sent; when the backend confirms it, that much is taken off, so changes made meanwhile stay
// counted and go with the next save. A save asked for while one is on its way follows as soon
// as that one is answered.
//
// Failure: a refused or lost save changes no count (a direct save that failed counts one
// change), and the deferred save sends it again kDelay seconds later, for as long as the
// counter is above zero; the backend keeps the last whole value written, so a save that
// arrives twice does no harm.
//
// Quit: the frame loop's QuitSave (save_on_quit.h) sends every kind with a count at once, and
// every crystal charge or grant not yet answered, and runs frames until each is confirmed,
// retrying every second, for at most 5 s. A crystal charge is kept in the data folder from
// the moment it is made (pending_payments.h): the next start sends it again under its id once
// the lobby has read the player's data, and gives what it bought. A save still unconfirmed at
// the limit is written to the data folder with the backend's copy it was made on
// (unsaved_changes.h) before the quit returns.
//
// Restart: the lobby entry's reads (lobby_entry_reads.h) replace memory with the backend's
// copy; once all are in, a change kept at the last quit is taken and sent if the backend still
// holds the copy it was made on, and the player is told it is being saved; if another device
// wrote meanwhile, the backend's copy wins and the player is told that instead. The deferred
// saves start again from zero counts.
//
// Main thread only; the writer's answer must come on it too.
#include <functional>

namespace pk::game {

class DeferredSave {
  public:
    // Seconds a change waits before it is written.
    static constexpr float kDelay = 5;

    // Sends the current value and calls `answered` with whether the backend confirmed it; false
    // when it cannot be sent at all (then nothing is on its way).
    using Write = std::function<bool(std::function<void(bool ok)> answered)>;

    // count and timer are the data controller's own fields for this kind.
    DeferredSave(int& count, float& timer, Write write);
    DeferredSave(const DeferredSave&) = delete;
    DeferredSave& operator=(const DeferredSave&) = delete;

    // Writes now, or right after the save on its way is answered.
    void Save();
    // One frame of `seconds` (unscaled: a paused or sped-up battle neither holds a save back
    // nor hurries it).
    void Frame(float seconds);
    // Quitting: sends a counted change now unless a save is on its way.
    void SendCounted();

    bool onItsWay() const { return onItsWay_; }
    // A change not yet confirmed written, or a save on its way or asked for.
    bool unsaved() const { return count_ > 0 || onItsWay_ || again_; }

  private:
    void Answered(int carried, bool ok);

    int& count_;
    float& timer_;
    Write write_;
    bool onItsWay_ = false;
    bool again_ = false;
};

}  // namespace pk::game
