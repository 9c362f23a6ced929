#pragma once
// Lines the log received while one of these lives, from any thread; standard error is kept
// quiet meanwhile.
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace pk {

class LogLines {
  public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    int Count(const std::string& line) const;      // lines equal to line
    bool Contains(const std::string& part) const;  // some line contains part
    std::vector<std::string> lines() const;        // a copy of those so far

  private:
    log::Capture previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace pk
