#include "tests/lobby/screen_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace pk::game::testing {

namespace {

constexpr float kSlack = 1.5f;  // pixels: rounding, not a fault
constexpr float kButtonFrame =
    14;  // canvas units: the raised frame of a button's face and a margin

// Rectangles that do not meet give a width or height of 0, never a negative one, so callers can
// test the size directly.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Empty(const Rect& r) {
    return r.width <= 0 || r.height <= 0;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.xMax() <= outer.xMax() + kSlack && inner.yMax() <= outer.yMax() + kSlack;
}

// The shared part must exceed 3 pixels in both directions, so neighbours whose edges merely touch
// or cross by rounding do not count.
bool Overlap(const Rect& a, const Rect& b) {
    Rect i = Intersect(a, b);
    return i.width > 2 * kSlack && i.height > 2 * kSlack;
}

// The walk stops short of the topmost object, whose name is left out; an object without a parent
// gives just its own name.
std::string PathOf(const GameObject* o) {
    std::string path = o->name;
    for (const GameObject* p = o->parent(); p && p->parent(); p = p->parent())
        path = p->name + "/" + path;
    return path;
}

// The object's own name counts too, not just those of its ancestors.
bool Under(const GameObject* o, const char* name) {
    for (const GameObject* p = o; p; p = p->parent())
        if (p->name == name) return true;
    return false;
}

struct Shown {
    const Graphic* graphic;
    Rect area;  // what of it shows, in pixels: its lines for a text
    bool clipped;
    Rect clip;
    float scale;  // pixels per canvas unit
};

// The block of a text's lines inside its box, aligned as it is drawn.
Rect InkOf(const Text& text, float scale) {
    Rect box = text.screenRect();
    // The preferred size is in canvas units while the box is in pixels, hence the scale.
    Vec2 size = text.PreferredSize() * scale;
    Rect ink{box.x, box.y, size.x, size.y};
    // Left and lower alignments keep the box's own corner set above. Lines larger than the box
    // stick out as the alignment dictates: 120 pixels centred in a box of 100 start 10 to the left
    // of it.
    switch (text.alignment) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            ink.x = box.x + (box.width - size.x) / 2;
            break;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            ink.x = box.xMax() - size.x;
            break;
        default:
            break;
    }
    switch (text.alignment) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            ink.y = box.yMax() - size.y;
            break;
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            ink.y = box.y + (box.height - size.y) / 2;
            break;
        default:
            break;
    }
    return ink;
}

// The button whose face a text is drawn straight on (not on a badge of its own), or null.
const Selectable* FaceUnder(const GameObject* text) {
    for (const GameObject* o = text->parent(); o; o = o->parent()) {
        if (auto* b = o->GetComponent<Selectable>(); b && b->targetGraphic) return b;
        if (o->GetComponent<Image>()) return nullptr;
    }
    return nullptr;
}

// The screen is the inner rectangle here: the picture has to span all of it, within the slack, as
// well as take the pointer and be at least half opaque.
bool CoversTheScreen(const Graphic& g, const Rect& screen) {
    return dynamic_cast<const Image*>(&g) && g.raycastTarget && g.effectiveAlpha() >= 0.5f &&
           Inside(screen, g.screenRect());
}

}  // namespace

std::vector<std::string> LookFaults(Engine& engine, Vec2 screenSize) {
    const Rect screen{0, 0, screenSize.x, screenSize.y};
    std::vector<Shown> shown;
    for (Canvas* canvas : Canvas::ActiveCanvases(engine)) {
        const float scale = canvas->scaleFactor();
        for (const Ref<Graphic>& ref : canvas->drawList()) {
            const Graphic* g = ref.get();
            if (!g || !g->isActiveAndEnabled() || g->effectiveAlpha() < 0.05f) continue;
            // HP bars move with the battle field, not with the screen.
            if (Under(g->gameObject(), "HP Bars")) continue;
            if (CoversTheScreen(*g, screen)) shown.clear();
            auto* text = dynamic_cast<const Text*>(g);
            if (text && text->text.empty()) continue;
            Shown s{g, text ? InkOf(*text, scale) : g->screenRect(), g->isClipped(), g->clipRect(),
                    scale};
            if (s.clipped && Empty(Intersect(s.area, s.clip))) continue;
            shown.push_back(s);
        }
    }

    std::vector<std::string> faults;
    auto fault = [&faults](const GameObject* o, const std::string& what) {
        faults.push_back(PathOf(o) + ": " + what);
    };
    for (const Shown& s : shown) {
        const GameObject* o = s.graphic->gameObject();
        Rect visible = s.clipped ? Intersect(s.area, s.clip) : s.area;
        if (!Inside(visible, screen)) fault(o, "leaves the screen");
        auto* text = dynamic_cast<const Text*>(s.graphic);
        if (!text) continue;
        Rect box = text->screenRect();
        // A button's face has a raised frame: its caption keeps clear of it.
        if (const Selectable* button = FaceUnder(o)) {
            const float frame = kButtonFrame * s.scale;
            Rect face = button->targetGraphic->screenRect();
            Rect inner{face.x + frame, face.y + frame, face.width - 2 * frame,
                       face.height - 2 * frame};
            if (!Inside(visible, inner))
                fault(o, "\"" + text->text + "\" sits on its button's edge");
        }
        // Crystals have one name on every screen, the shop's.
        if (text->text.find("크리스탈") != std::string::npos)
            fault(o, "\"" + text->text + "\" calls crystals otherwise than 보석");
        if (s.area.width > box.width + kSlack)
            fault(o, "\"" + text->text + "\" is wider than its box");
        if (s.area.height > box.height + kSlack)
            fault(o, "\"" + text->text + "\" is taller than its box");
    }
    // Texts that run into other texts, or into buttons they are not part of. A floating
    // message passes over the screen for a moment, as it is meant to.
    for (size_t i = 0; i < shown.size(); ++i) {
        auto* text = dynamic_cast<const Text*>(shown[i].graphic);
        if (!text || Under(text->gameObject(), "Floating Text")) continue;
        const GameObject* o = text->gameObject();
        Rect a = shown[i].clipped ? Intersect(shown[i].area, shown[i].clip) : shown[i].area;
        for (size_t j = 0; j < shown.size(); ++j) {
            if (i == j) continue;
            const Graphic* other = shown[j].graphic;
            const GameObject* p = other->gameObject();
            if (Under(p, "Floating Text")) continue;
            bool isText = dynamic_cast<const Text*>(other) != nullptr;
            bool isButton = p->GetComponent<Selectable>() != nullptr;
            if (o->IsChildOf(p) || p->IsChildOf(o)) continue;
            Rect b = shown[j].clipped ? Intersect(shown[j].area, shown[j].clip) : shown[j].area;
            if (isText ? j < i : !isButton) continue;
            if (Overlap(a, b)) fault(o, "\"" + text->text + "\" runs into " + PathOf(p));
        }
    }
    return faults;
}

namespace {

void Collect(GameObject* o, const std::string& path, UiLayout& out) {
    if (!o->activeInHierarchy()) return;
    if (auto* rt = o->GetComponent<RectTransform>()) {
        PlacedUi p{rt->screenRect()};
        if (auto* text = o->GetComponent<Text>()) p.fontSize = text->fontSize;
        if (auto* grid = o->GetComponent<GridLayoutGroup>()) p.cell = grid->cellSize;
        out[path] = p;
    }
    int i = 0;
    for (GameObject* child : o->children())
        Collect(child, path + "/" + std::to_string(i++) + ":" + child->name, out);
}

std::string Describe(const PlacedUi& p) {
    std::ostringstream s;
    s << p.rect.x << "," << p.rect.y << " " << p.rect.width << "x" << p.rect.height;
    if (p.fontSize) s << " font " << p.fontSize;
    if (p.cell.x || p.cell.y) s << " cell " << p.cell.x << "x" << p.cell.y;
    return s.str();
}

bool Same(const PlacedUi& a, const PlacedUi& b) {
    auto near = [](float x, float y) { return std::fabs(x - y) <= 1.0f; };
    return near(a.rect.x, b.rect.x) && near(a.rect.y, b.rect.y) &&
           near(a.rect.width, b.rect.width) && near(a.rect.height, b.rect.height) &&
           a.fontSize == b.fontSize && near(a.cell.x, b.cell.x) && near(a.cell.y, b.cell.y);
}

}  // namespace

UiLayout TakeUiLayout(Engine& engine) {
    UiLayout out;
    int i = 0;
    for (Canvas* canvas : Canvas::ActiveCanvases(engine))
        Collect(canvas->gameObject(), std::to_string(i++) + ":" + canvas->gameObject()->name, out);
    return out;
}

std::vector<std::string> LayoutDifferences(const UiLayout& want, const UiLayout& got, int limit) {
    std::vector<std::string> lines;
    for (const auto& [path, placed] : want) {
        if (int(lines.size()) >= limit) break;
        auto it = got.find(path);
        if (it == got.end())
            lines.push_back(path + " is not shown");
        else if (!Same(it->second, placed))
            lines.push_back(path + " at " + Describe(it->second) + ", expected at " +
                            Describe(placed));
    }
    return lines;
}

std::string ShapeName(Shape s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

std::vector<std::string> ResizeFaults(const UiLayout& opened, Engine& engine, Shape to) {
    std::vector<std::string> lines = LayoutDifferences(opened, TakeUiLayout(engine));
    for (const std::string& fault : LookFaults(engine, {float(to.w), float(to.h)}))
        lines.push_back("after the resize: " + fault);
    return lines;
}

}  // namespace pk::game::testing
