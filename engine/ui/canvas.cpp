/*
 * Turns a tree of UI objects into screen rectangles and a flat draw list, then answers pointer
 * hits from that list. A late system calls Layout on an enabled root canvas; Layout derives the
 * root frame from the screen size and walks the tree with Visit, which hands group state and
 * clipping down from parent to child. Raycast reads what the last pass stored, so a change to the
 * tree reaches it only after another pass. Nested canvases register the same system but are
 * skipped by it, as the outer canvas lays them out.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace pk {

namespace {

// Enabled canvases in the order they were enabled.
std::vector<Ref<Canvas>>& Enabled() {
    static std::vector<Ref<Canvas>> canvases;
    return canvases;
}

// Rectangles that don't overlap give zero size, not a negative one: spans 0 to 10 and 20 to 30
// have x0 = 20 and x1 = 10, so the width is max(0, -10) = 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// What a parent hands down to its children; clip has meaning only while clipped is true.
struct Canvas::Inherited {
    CanvasGroup::State group;
    bool clipped = false;
    Rect clip;
};

float Canvas::scaleFactor() const {
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return 1;
    // Blend in log space so that width and height matches are symmetric.
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // On a 1080 by 2400 screen with a 1080 by 1920 reference the logs are 0 and log2(1.25): a
    // match of 0 gives a scale of 1, 1 gives 1.25, and 0.5 gives about 1.118.
    float m = Clamp01(matchWidthOrHeight);
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

Vec2 Canvas::size() const {
    float s = scaleFactor();
    if (screenSize.x <= 0 || screenSize.y <= 0) return referenceResolution;
    return screenSize / s;
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixel) const {
    return pixel / scaleFactor();
}

Vec2 Canvas::CanvasToScreen(Vec2 units) const {
    return units * scaleFactor();
}

RectFrame Canvas::rootFrame() const {
    Vec2 sz = size();
    float s = scaleFactor();
    RectFrame f;
    f.origin = sz * (s * 0.5f);
    f.scale = {s, s};
    f.rect = {-sz.x / 2, -sz.y / 2, sz.x, sz.y};
    return f;
}

bool Canvas::isRootCanvas() const {
    GameObject* parent = gameObject()->parent();
    return !parent || !parent->GetComponent<RectTransform>();
}

void Canvas::PlaceRoot(RectTransform* rt) {
    GameObject* go = gameObject();
    RectFrame f = rootFrame();
    go->SetPosition(f.origin);
    Vec2 parentScale = go->parent() ? go->parent()->lossyScale() : Vec2{1, 1};
    // The parent's scale is divided out so that the object's world scale comes to the canvas
    // scale.
    go->localScale = {f.scale.x / parentScale.x, f.scale.y / parentScale.y};
    if (rt) {
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {f.rect.width, f.rect.height};
        // With both anchors at the lower-left corner, the centred pivot lies half a size away from
        // it: (432, 960) for a canvas of 864 by 1920.
        rt->anchoredPosition = rt->sizeDelta / 2;
        rt->written_ = go->localPosition;
        rt->screenRect_ = f.screenRect();
        rt->laidOut_ = true;
    }
}

void Canvas::Awake() {
    if (isRootCanvas()) PlaceRoot(GetComponent<RectTransform>());
    // Root status is tested on each run, not once here, so a change of parent takes effect at the
    // next pass.
    systemId_ = engine().AddSystem(Engine::SystemPhase::Late, [self = Ref<Canvas>(this)] {
        Canvas* c = self.get();
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) c->Layout();
    });
}

void Canvas::OnEnable() {
    auto& list = Enabled();
    // Removing any earlier entry first keeps the canvas listed once and moves it to the end when
    // it is enabled again.
    std::erase_if(list, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
    list.push_back(Ref<Canvas>(this));
}

void Canvas::OnDisable() {
    std::erase_if(Enabled(), [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

void Canvas::OnDestroy() {
    OnDisable();
    if (systemId_) engine().RemoveSystem(systemId_);
    systemId_ = 0;
}

std::vector<Canvas*> Canvas::ActiveCanvases(const Engine& engine) {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& r : Enabled()) {
        Canvas* c = r.get();
        if (c && &c->engine() == &engine && !c->destroyPending() &&
            !c->gameObject()->destroyPending() && c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::Layout() {
    laidOut_ = true;
    // Cleared before the root test, so a canvas that has become nested keeps no old graphics of
    // its own.
    drawList_.clear();
    if (!isRootCanvas()) return;
    RectFrame frame = rootFrame();
    Visit(gameObject(), nullptr, frame, Inherited{});
}

// One object: place its rectangle, run its layout drivers, record its graphics, then its
// children. parentFrame is the root frame for the canvas object itself.
void Canvas::Visit(GameObject* object, RectTransform* rt, const RectFrame& parentFrame,
                   const Inherited& inherited) {
    const bool isRoot = object == gameObject();
    // One scratch list per depth keeps a child's visit from overwriting its parent's. A deeper
    // visit may grow the outer vector and invalidate ui, so ui must not be used once the child
    // loop starts.
    if (depthScratch_.size() <= depth_) depthScratch_.emplace_back();
    std::vector<UIBehaviour*>& ui = depthScratch_[depth_];
    ui.clear();
    for (const auto& owned : object->components()) {
        Component* c = owned.get();
        if (c->destroyPending()) continue;
        if (auto* b = dynamic_cast<UIBehaviour*>(c)) {
            if (!rt && (b->uiKinds() & UIBehaviour::kRectTransform))
                rt = static_cast<RectTransform*>(b);
            ui.push_back(b);
        }
    }
    if (!rt && !isRoot) return;  // not a UI object: its subtree is not laid out

    RectFrame frame;
    if (isRoot) {
        PlaceRoot(rt);
        frame = parentFrame;
    } else {
        // When code has moved the object directly, anchoredPosition is worked back from
        // localPosition, so the sum below returns the same position instead of undoing the move.
        if (rt->PlacedByCode())
            rt->anchoredPosition = object->localPosition - rt->AnchorReference(parentFrame.rect);
        Vec2 pivot = rt->AnchorReference(parentFrame.rect) + rt->anchoredPosition;
        object->localPosition = pivot;
        rt->written_ = pivot;
        frame.origin = parentFrame.ToScreen(pivot);
        frame.scale = Scale(parentFrame.scale, object->localScale);
        frame.rect = rt->LocalRectIn(parentFrame.rect);
        rt->screenRect_ = frame.screenRect();
        rt->laidOut_ = true;
    }
    Rect screen = frame.screenRect();

    Inherited mine = inherited;
    bool masks = false;
    for (UIBehaviour* b : ui) {
        if (!b->enabled()) continue;
        unsigned kinds = b->uiKinds();
        // Groups are combined before this object's own selectables and graphics are handled, so a
        // group covers its own object too.
        if (kinds & UIBehaviour::kCanvasGroup)
            mine.group = static_cast<CanvasGroup*>(b)->Apply(mine.group);
        if (kinds & UIBehaviour::kMask) masks = true;
    }
    // Drivers may add nothing to this object, but copy the list: they run user code.
    for (size_t i = 0; i < ui.size(); ++i) {
        UIBehaviour* b = ui[i];
        if (b->enabled() && (b->uiKinds() & UIBehaviour::kLayoutDriver)) b->OnLayout(frame.rect);
    }
    for (UIBehaviour* b : ui)
        if (b->enabled() && (b->uiKinds() & UIBehaviour::kSelectable))
            static_cast<Selectable*>(b)->ApplyVisualState(mine.group.interactable);
    for (UIBehaviour* b : ui) {
        if (!b->enabled() || !(b->uiKinds() & UIBehaviour::kGraphic)) continue;
        auto* g = static_cast<Graphic*>(b);
        g->screenRect_ = screen;
        g->clipped_ = mine.clipped;
        g->clipRect_ = mine.clip;
        g->groupAlpha_ = mine.group.alpha;
        drawList_.push_back(Ref<Graphic>(g));
    }
    // The clip narrows only after this object's graphics are recorded, so a mask cuts its
    // descendants but not itself.
    if (masks) {
        mine.clip = mine.clipped ? Intersect(mine.clip, screen) : screen;
        mine.clipped = true;
    }

    ++depth_;
    const auto& children = object->children();
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject* child = children[i];
        if (child->activeSelf() && !child->destroyPending()) Visit(child, nullptr, frame, mine);
    }
    --depth_;
}

Graphic* Canvas::Raycast(Vec2 pixel) const {
    // The test reads i before lowering it, so the unsigned index cannot wrap and an empty list
    // ends at once.
    for (size_t i = drawList_.size(); i-- > 0;) {
        Graphic* g = drawList_[i].get();
        if (!g || !g->raycastTarget || !g->screenRect_.Contains(pixel)) continue;
        if (g->clipped_ && !g->clipRect_.Contains(pixel)) continue;
        if (g->ReceivesPointers()) return g;
    }
    return nullptr;
}

GameObject* CreateCanvas(Engine& engine, const std::string& name) {
    GameObject* go = engine.CreateObject(name);
    // Added before the canvas, so that Canvas::Awake finds it and can place it.
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>();
    return go;
}

}  // namespace pk
