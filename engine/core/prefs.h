#pragma once
// Local preferences: integers by key, stored as a small JSON file in the data folder. Every
// change is written at once, atomically (temporary file, then rename), so a crash leaves the
// old or the new file, never half of one. A damaged or unreadable file gives the defaults and
// one logged warning; the damaged file is kept aside as "<file>.damaged".
#include <map>
#include <string>

namespace pk {

class Prefs {
  public:
    // Empty path: memory only (nothing written).
    explicit Prefs(std::string path = {});

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::string& path() const { return path_; }

  private:
    void Load();
    void Save() const;
    std::string path_;
    std::map<std::string, int> values_;
};

}  // namespace pk
