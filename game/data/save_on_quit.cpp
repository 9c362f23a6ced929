#include "game/data/save_on_quit.h"

#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "game/data/data_controller.h"

namespace pk::game {
namespace {

// Clients given up at exit: destroying one would wait for its calls, so they stay, reachable,
// until the process ends.
std::vector<std::unique_ptr<backend::Client>>& AbandonedClients() {
    static auto* clients = new std::vector<std::unique_ptr<backend::Client>>;
    return *clients;
}

}  // namespace

bool SavePendingBeforeQuit(DataController& data, const std::function<void()>& frame,
                           std::chrono::milliseconds limit) {
    if (!data.HasPendingSaves()) return true;
    using Clock = std::chrono::steady_clock;
    constexpr auto kRetryEvery = std::chrono::seconds(1);
    data.MakeFloatingText(kQuitSaveNotice);
    Clock::time_point start = Clock::now(), sent = start;
    data.SaveNow();
    while (data.HasPendingSaves() && Clock::now() - start < limit) {
        frame();
        // A save that failed is sent again, a little later.
        bool onItsWay = data.dataSaveOnItsWay() || data.goldSaveOnItsWay() || data.rewardOnItsWay();
        if (!onItsWay && Clock::now() - sent >= kRetryEvery) {
            data.SaveNow();
            sent = Clock::now();
        }
    }
    if (!data.HasPendingSaves()) return true;
    log::Error("quitting with changes not saved: the backend did not confirm them in time");
    // Its calls under way would hold the exit for as long as their own time-outs.
    if (data.backend &&
        (data.dataSaveOnItsWay() || data.goldSaveOnItsWay() || data.rewardOnItsWay())) {
        data.backend->Abandon();
        AbandonedClients().push_back(std::move(data.backend));
    }
    return false;
}

}  // namespace pk::game
