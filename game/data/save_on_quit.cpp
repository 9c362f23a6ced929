#include "game/data/save_on_quit.h"

#include <memory>
#include <vector>

#include "backend/client/client.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"

namespace pk::game {
namespace {

constexpr auto kRetryEvery = std::chrono::seconds(1);

// Clients given up at exit: destroying one would wait for its calls, so they stay, reachable,
// until the process ends.
std::vector<std::unique_ptr<backend::Client>>& AbandonedClients() {
    static auto* clients = new std::vector<std::unique_ptr<backend::Client>>;
    return *clients;
}

bool OnItsWay(const DataController& data) {
    return data.dataSaveOnItsWay() || data.goldSaveOnItsWay() || data.paymentOnItsWay();
}

}  // namespace

QuitSave::QuitSave(DataController& data, std::chrono::milliseconds limit)
    : data_(&data), limit_(limit), start_(Clock::now()), sent_(start_) {
    if (!data.HasPendingSaves()) return;
    data.MakeFloatingText(kQuitSaveNotice);
    data.SaveNow();
}

bool QuitSave::Step() {
    if (finished_) return true;
    DataController* data = data_.get();
    if (!data || !data->HasPendingSaves()) {
        finished_ = saved_ = true;
        return true;
    }
    if (Clock::now() - start_ >= limit_) {
        GiveUp(*data);
        return true;
    }
    if (!OnItsWay(*data) && Clock::now() - sent_ >= kRetryEvery) {
        data->SaveNow();
        sent_ = Clock::now();
    }
    return false;
}

void QuitSave::GiveUp(DataController& data) {
    finished_ = true;
    log::Error("quitting with changes not saved: the backend did not confirm them in time");
    // Kept in the data folder before the quit returns, for the next start.
    data.KeepUnsaved();
    // Its calls under way would hold the exit for as long as their own time-outs.
    if (data.backend && OnItsWay(data)) {
        data.backend->Abandon();
        AbandonedClients().push_back(std::move(data.backend));
    }
}

}  // namespace pk::game
