#pragma once
// Local preferences: integers by key, stored as a small JSON file in the data folder. Reads
// are from memory. Every change is handed to a writer thread, so a frame never waits for the
// disk; the writer writes the latest values atomically (temporary file, synced, then renamed),
// so a crash leaves the old or the new file, never half of one, and changes that come faster
// than the disk are written together. Destruction writes what is still pending. A damaged,
// unreadable or oversized file gives the defaults and one logged warning; the file is kept
// aside as "<file>.damaged" (KeepAside: an older one there stays), and when it cannot be
// moved it is never written over (the changes stay in memory). Thread: main only, except the writer
// inside.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace pk {

class Prefs {
  public:
    // Empty path: memory only (nothing written).
    explicit Prefs(std::string path = {});
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::string& path() const { return path_; }
    // Waits until every change so far is on the disk (or has failed, logged).
    void Flush();
    // Asked after each change is written to the file where that happens at once (the browser
    // build): a browser keeps its data folder only when asked, and nothing else may ask for a
    // while (a game playing on a server writes nothing else there).
    void KeepWith(std::function<void()> keep) { keep_ = std::move(keep); }

  private:
    void Load();
    void Save();
    void WriteLoop();
    std::string path_;
    std::map<std::string, int> values_;
    std::function<void()> keep_;
    bool keepOff_ = false;  // a damaged file that could not be moved aside is at path_

    std::mutex mutex_;
    std::condition_variable wake_;        // the writer: something pending, or stop
    std::condition_variable written_;     // Flush: nothing pending and nothing being written
    std::optional<std::string> pending_;  // the latest file body not yet taken by the writer
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;  // started with the first change
};

}  // namespace pk
