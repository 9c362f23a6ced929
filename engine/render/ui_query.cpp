#include "engine/render/ui_query.h"

#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pk {

namespace {

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool EndsWith(const std::string& path, const std::string& tail) {
    if (tail.size() > path.size()) return false;
    if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    return path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/';
}

const Text* FirstText(const GameObject* o) {
    if (!o->activeInHierarchy()) return nullptr;
    if (const auto* t = o->GetComponent<Text>()) return t;
    for (const GameObject* child : o->children())
        if (const Text* t = FirstText(child)) return t;
    return nullptr;
}

// Drawing order: the last match is the topmost.
void Visit(GameObject* o, const std::string& path, const std::string& wanted, GameObject*& found) {
    if (!o->activeInHierarchy()) return;
    if (EndsWith(path, wanted) && o->GetComponent<RectTransform>()) found = o;
    for (GameObject* child : o->children())
        Visit(child, path + "/" + child->name, wanted, found);
}

}  // namespace

std::string DescribeUi(Engine& engine, const std::string& path, float pointsPerPixel) {
    std::string out = "{\"scene\": " + Quoted(engine.scenes.activeSceneName());
    GameObject* found = nullptr;
    if (!path.empty())
        for (Canvas* canvas : Canvas::ActiveCanvases(engine))
            Visit(canvas->gameObject(), canvas->gameObject()->name, path, found);
    if (found) {
        Rect r = found->GetComponent<RectTransform>()->screenRect();
        float k = pointsPerPixel;
        char rect[128];
        std::snprintf(rect, sizeof rect, "[%.1f, %.1f, %.1f, %.1f]", r.x * k,
                      (float(Screen::height()) - r.yMax()) * k, r.width * k, r.height * k);
        out += ", \"rect\": " + std::string(rect);
        int shown = 0;
        for (const GameObject* child : found->children())
            if (child->activeSelf()) ++shown;
        out += ", \"children\": " + std::to_string(shown);
        // Faded by its canvas groups (a loading screen fading in or out).
        float alpha = 1;
        for (const GameObject* o = found; o; o = o->parent())
            if (const auto* group = o->GetComponent<CanvasGroup>()) alpha *= group->alpha;
        char faded[32];
        std::snprintf(faded, sizeof faded, "%.2f", alpha);
        out += ", \"alpha\": " + std::string(faded);
        if (const Text* t = FirstText(found)) out += ", \"text\": " + Quoted(t->text);
    }
    return out + "}";
}

}  // namespace pk
