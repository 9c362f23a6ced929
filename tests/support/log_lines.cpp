#include "tests/support/log_lines.h"

#include <algorithm>

namespace pk {

LogLines::LogLines() {
    log::SetStderr(false);
    previous_ = log::SetCapture([this](log::Level, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}

LogLines::~LogLines() {
    log::SetCapture(previous_);
}

int LogLines::Count(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return int(std::count(lines_.begin(), lines_.end(), line));
}

bool LogLines::Contains(const std::string& part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::vector<std::string> LogLines::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace pk
