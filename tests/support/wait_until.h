#pragma once
// Polls a condition instead of sleeping for a guess of how long something takes: true as soon
// as it holds, false when it does not within `limit` (generous: reached only by a fault).
#include <chrono>
#include <thread>

namespace pk::test {

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace pk::test
