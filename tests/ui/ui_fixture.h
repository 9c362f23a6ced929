/*
 * Gives UI tests a scene to build on and a component that logs the pointer events it receives. A
 * test derives from the fixture, places objects under the canvas, then moves fingers or steps
 * frames and reads the results back from the components. Fingers work in screen pixels while
 * placement works in canvas units, so the same numbers fit both only while the canvas scale is 1.
 */
#pragma once
// A headless engine with one canvas and an event system, stepped by a finger driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/finger_driver.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace pk::testing {

class UiTest : public ::testing::Test {
  protected:
    explicit UiTest(Vec2 screen = {1080, 1920}) {
        canvasObject = CreateCanvas(engine);
        canvas = canvasObject->GetComponent<Canvas>();
        canvas->screenSize = screen;
        events = engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
    }

    // A UI object whose rectangle is r in the parent's units, measured from the parent's
    // lower-left corner.
    RectTransform* Place(GameObject* parent, const std::string& name, Rect r) {
        GameObject* go = CreateUIObject(engine, name, parent);
        auto* rt = go->GetComponent<RectTransform>();
        // With both anchors and the pivot at the lower-left corner, anchoredPosition is the
        // corner's offset and sizeDelta the full size: {100, 100, 300, 200} covers x 100 to 400
        // and y 100 to 300.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        return rt;
    }
    // A button with an image at r; counts its clicks.
    Button* MakeButton(GameObject* parent, const std::string& name, Rect r, int* clicks) {
        RectTransform* rt = Place(parent, name, r);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        // The lambda copies the pointer, so the counter has to outlive the last click. Null leaves
        // the button without a listener.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    void Frames(int n) { fingers.Frames(n); }
    // Canvas units to pixels.
    Vec2 Px(Vec2 units) const { return units * canvas->scaleFactor(); }

    // Members are built in this order and fingers binds to engine, so engine must stay above it;
    // on teardown fingers goes first.
    Engine engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    FingerDriver fingers{engine};
};

// Records every pointer event it gets, in order.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
  public:
    struct Entry {
        std::string what;
        Vec2 position, delta, pressPosition;
    };
    std::vector<Entry> log;

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : log)
            out.push_back(e.what);
        return out;
    }
    int count(const std::string& what) const {
        int n = 0;
        for (auto& e : log)
            n += e.what == what;
        return n;
    }
    void OnPointerDown(PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(PointerEventData& e) override { Add("up", e); }
    void OnPointerClick(PointerEventData& e) override { Add("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
    void OnDrag(PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(PointerEventData& e) override { Add("end", e); }
    void OnDrop(PointerEventData& e) override { Add("drop", e); }

  private:
    void Add(const char* what, const PointerEventData& e) {
        // Stores copies, so an entry keeps the values of its own call even if the event data
        // changes later.
        log.push_back({what, e.position, e.delta, e.pressPosition});
    }
};

}  // namespace pk::testing
