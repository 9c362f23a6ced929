#pragma once
// Closing the game with changes not yet written: they are sent at once, a short notice says so,
// and frames go on (so the notice shows and the answers come in) until every save is confirmed
// or the time limit has passed.
#include <chrono>
#include <functional>

namespace pk::game {

class DataController;

inline constexpr std::chrono::milliseconds kQuitSaveLimit{5000};
inline constexpr const char* kQuitSaveNotice = "저장 중…";

// `frame` runs one frame (the engine's step and the drawing). True when nothing is left
// unsaved. Past the limit a call still unanswered is abandoned, so quitting never hangs.
bool SavePendingBeforeQuit(DataController& data, const std::function<void()>& frame,
                           std::chrono::milliseconds limit = kQuitSaveLimit);

}  // namespace pk::game
