#pragma once
// A screen-space canvas: the root of a UI tree, scaled from a reference resolution.
//
// With the default match (height), the canvas is referenceResolution.y (1920) units high and
// its width follows the window's aspect: 1080 at 9:16, wider on a wider window.
// scaleFactor = pixels per canvas unit (screenSize.y / 1920); divide pointer movement in
// pixels by it to get canvas units.
//
// The canvas object itself sits at the screen's centre with localScale = scaleFactor, so
// every UI object's world position is its pivot in pixels. Its RectTransform (CreateCanvas
// adds one) is driven: it always covers the whole canvas.
//
// Layout pass: a late system (after every LateUpdate) walks the tree in hierarchy order,
// places every active object's rectangle, runs layout drivers (grids, sliders, scroll bars),
// and records the draw list. Drawing order is the same hierarchy order: a parent before its
// children, siblings in order; among canvases, lower sortingOrder first, then the order in
// which they were enabled. Pointers hit the reverse order: the last drawn is topmost.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/screen.h"
#include "engine/ui/rect_transform.h"

namespace pk {

class Engine;
class GameObject;
class Graphic;
class UIBehaviour;

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 1;  // 0: match width, 1: match height (blend in between)
    // Window size in pixels: the screen's when the canvas is made, then set by the render
    // layer each frame. The canvas object's own transform follows it at the next layout pass.
    Vec2 screenSize{float(Screen::width()), float(Screen::height())};
    int sortingOrder = 0;  // higher draws above and receives pointers first

    float scaleFactor() const;
    Vec2 size() const;                      // canvas units
    Vec2 ScreenToCanvas(Vec2 pixel) const;  // canvas units from the lower-left corner
    Vec2 CanvasToScreen(Vec2 units) const;
    // The canvas rectangle on the screen, computed now from screenSize.
    RectFrame rootFrame() const;
    // A canvas whose parent is a UI object is laid out as a plain rectangle of the outer one.
    bool isRootCanvas() const;

    // Runs the layout pass now (the late system runs it every frame).
    void Layout();
    bool laidOut() const { return laidOut_; }
    // Graphics to draw, in drawing order, as of the last layout pass. Entries whose object
    // was destroyed since test false.
    const std::vector<Ref<Graphic>>& drawList() const { return drawList_; }
    // The topmost graphic under the pixel that receives pointers (active, raycastTarget,
    // inside every mask, no canvas group above it blocking), or null.
    Graphic* Raycast(Vec2 pixel) const;

    // Enabled root canvases of this engine in drawing order.
    static std::vector<Canvas*> ActiveCanvases(const Engine& engine);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Inherited;
    void PlaceRoot(RectTransform* rt);
    void Visit(GameObject* object, RectTransform* rt, const RectFrame& parentFrame,
               const Inherited& inherited);

    std::vector<Ref<Graphic>> drawList_;
    std::vector<std::vector<UIBehaviour*>> depthScratch_;  // per depth, reused every pass
    size_t depth_ = 0;
    int systemId_ = 0;
    bool laidOut_ = false;
};

// Makes a root object carrying a Canvas and a RectTransform.
GameObject* CreateCanvas(Engine& engine, const std::string& name = "Canvas");

}  // namespace pk
