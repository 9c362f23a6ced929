#pragma once
// The storage the data folder lives in, and the promise that what was written there outlasts a
// closed tab or a killed process. On a desktop a file is kept once it is written, so a flush
// answers at once. In a browser the data folder is a mount of the page's persistent storage
// (IndexedDB) that is copied there only when asked: a backend commit counts as saved only
// after Flush has answered for it.
//
// Thread: main only. done runs on the main thread: at once on a desktop, from the browser's
// event loop in a browser (between frames, never inside Flush itself).
#include <functional>
#include <memory>
#include <vector>

namespace pk::platform {

class PersistentStorage {
  public:
    virtual ~PersistentStorage() = default;
    // kept: whether every file written to the data folder before the call is now kept.
    using Done = std::function<void(bool kept)>;
    virtual void Flush(Done done) = 0;
};

// Flushes through one copy at a time. A flush asked for while a copy is under way cannot be
// answered by that copy (it may have started before the caller's write), so it waits for the
// next one, which starts when the first ends and answers every flush that waited for it.
class CopyingStorage : public PersistentStorage {
  public:
    // Starts one copy of the whole folder; finished(ok) is called once when it ends.
    using Copy = std::function<void(std::function<void(bool ok)> finished)>;
    explicit CopyingStorage(Copy copy);
    void Flush(Done done) override;
    bool copying() const { return copying_; }

  private:
    void StartCopy();
    void Finished(bool ok);

    Copy copy_;
    bool copying_ = false;
    std::vector<Done> answeredByThisCopy_;
    std::vector<Done> waitingForNext_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Test form: holds every flush until Complete answers them, so a test can see what is done
// before and after the data is kept.
class HeldStorage : public PersistentStorage {
  public:
    void Flush(Done done) override { held_.push_back(std::move(done)); }
    // Answers every flush held so far with kept; returns how many.
    int Complete(bool kept = true);
    int held() const { return int(held_.size()); }

  private:
    std::vector<Done> held_;
};

// The data folder's storage on this build: a desktop's disk, or in a browser the IndexedDB
// mount the page made before the game started, copied by one CopyingStorage that every
// storage made here shares (a flush is answered even when its storage is gone by then).
std::unique_ptr<PersistentStorage> MakeDataFolderStorage();

}  // namespace pk::platform
