#pragma once
// What a player would notice on a screen as the last layout pass left it, read from the live
// canvases: a text that spills out of its box, a part that leaves the screen, and texts that
// run into other texts or into buttons they do not belong to. Only what lies above the last
// full-screen layer (a backdrop or a dimmed panel behind a dialog) counts: that is what shows.
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pk {
class Engine;
}

namespace pk::game::testing {

// A screen's size in pixels; its name ("540x960") goes into traces and picture names.
struct Shape {
    int w, h;
};
std::string ShapeName(Shape s);

// One line per fault, naming the object by its path from its canvas.
std::vector<std::string> LookFaults(Engine& engine, Vec2 screen);

// Where every shown UI object of the active canvases lies on the screen, by its path of names
// (with each one's index among its siblings), with a text's font size and a grid's cell size.
struct PlacedUi {
    Rect rect;
    int fontSize = 0;
    Vec2 cell;
};
using UiLayout = std::map<std::string, PlacedUi>;
UiLayout TakeUiLayout(Engine& engine);
// One line per object of `want` that `got` shows elsewhere (more than a pixel off), at another
// font or cell size, or not at all; at most `limit` lines.
std::vector<std::string> LayoutDifferences(const UiLayout& want, const UiLayout& got,
                                           int limit = 10);

// What a screen just resized to `to` gets wrong: where it lies otherwise than `opened` (the same
// screen opened at that size), then what a player would notice on it; one line per fault.
std::vector<std::string> ResizeFaults(const UiLayout& opened, Engine& engine, Shape to);

}  // namespace pk::game::testing
