#include "engine/platform/persistent_storage.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pk::platform {

CopyingStorage::CopyingStorage(Copy copy) : copy_(std::move(copy)) {}

void CopyingStorage::Flush(Done done) {
    if (copying_) {
        waitingForNext_.push_back(std::move(done));
        return;
    }
    answeredByThisCopy_.push_back(std::move(done));
    StartCopy();
}

void CopyingStorage::StartCopy() {
    copying_ = true;
    // A copy that ends after this object is gone answers nobody.
    copy_([this, alive = std::weak_ptr<bool>(alive_)](bool ok) {
        if (alive.lock()) Finished(ok);
    });
}

void CopyingStorage::Finished(bool ok) {
    std::vector<Done> answered = std::move(answeredByThisCopy_);
    answeredByThisCopy_.clear();
    copying_ = false;
    if (!waitingForNext_.empty()) {
        answeredByThisCopy_ = std::move(waitingForNext_);
        waitingForNext_.clear();
        StartCopy();
    }
    for (Done& done : answered)
        if (done) done(ok);
}

int HeldStorage::Complete(bool kept) {
    std::vector<Done> held = std::move(held_);
    held_.clear();
    for (Done& done : held)
        if (done) done(kept);
    return int(held.size());
}

#ifdef __EMSCRIPTEN__

using CopyFinished = std::function<void(bool)>;

// Called by the page's script when FS.syncfs has ended; finished is the copy's own callback.
extern "C" EMSCRIPTEN_KEEPALIVE void pk_storage_copy_finished(CopyFinished* finished, int ok) {
    (*finished)(ok != 0);
    delete finished;
}

// clang-format off
EM_JS(void, pk_storage_start_copy, (CopyFinished* finished), {
    FS.syncfs(false, function(error) {
        if (error) console.error("the data folder could not be kept: " + error);
        _pk_storage_copy_finished(finished, error ? 0 : 1);
    });
});
// clang-format on

namespace {

// The program's one copier of the data folder: flushes asked by any part of the game while a
// copy is under way share the next copy, instead of each queueing a whole copy of its own.
CopyingStorage& DataFolderCopies() {
    static CopyingStorage copies([](CopyFinished finished) {
        pk_storage_start_copy(new CopyFinished(std::move(finished)));
    });
    return copies;
}

class SharedCopierStorage : public PersistentStorage {
  public:
    void Flush(Done done) override { DataFolderCopies().Flush(std::move(done)); }
};

}  // namespace

std::unique_ptr<PersistentStorage> MakeDataFolderStorage() {
    return std::make_unique<SharedCopierStorage>();
}

#else

namespace {

// A desktop's files are on disk once written.
class DiskStorage : public PersistentStorage {
  public:
    void Flush(Done done) override {
        if (done) done(true);
    }
};

}  // namespace

std::unique_ptr<PersistentStorage> MakeDataFolderStorage() {
    return std::make_unique<DiskStorage>();
}

#endif

}  // namespace pk::platform
