#pragma once
// What the frame benchmarks share: the headless screen they draw on and the percentiles they
// report.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/app.h"

namespace pk::bench {

// A headless, silent screen of the given size.
inline AppOptions HeadlessOptions(int width, int height) {
    AppOptions options;
    options.headless = true;
    options.sound = false;
    options.width = width;
    options.height = height;
    return options;
}

// The q-th fraction (0.5 median, 0.99, 1.0 the largest) of frame times in milliseconds.
inline double Percentile(std::vector<double> ms, double q) {
    std::sort(ms.begin(), ms.end());
    size_t i = std::min(ms.size() - 1, size_t(std::ceil(ms.size() * q)) - 1);
    return ms[i];
}

}  // namespace pk::bench
