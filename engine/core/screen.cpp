/*
 * Keeps one process-wide size; SetSize changes both numbers together or, when either is not
 * positive, neither.
 */
#include "engine/core/screen.h"

namespace pk {
namespace {

int gScreenWidth = 540;
int gScreenHeight = 960;

}  // namespace

int Screen::width() {
    return gScreenWidth;
}

int Screen::height() {
    return gScreenHeight;
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    gScreenWidth = width;
    gScreenHeight = height;
}

}  // namespace pk
