#pragma once
// One unit card of the deployment panel. Dragged more than kFieldLine canvas units above its
// slot and released, it places its unit where it was let go, if the player can pay, is below
// the unit cap and let go strictly inside the field and not over the interface; otherwise a
// floating message says why.
// Either way the card goes back to its slot (a placed card is replaced by a fresh one). While
// a card is pressed the battle camera ignores touches.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

namespace pk {
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace pk

namespace pk::game {

class HeroPanelUI;

class DragUI : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IBeginDragHandler,
               public IDragHandler,
               public IEndDragHandler,
               public IDropHandler {
  public:
    static constexpr float kFieldLine = 200;  // canvas units above the card's home

    static constexpr const char* kNoManaMessage = "마나가 부족해요!";
    static constexpr const char* kFullMessage = "유닛이 가득 찼어요! 강화가 필요해요!";
    static constexpr const char* kOutsideMessage = "영역을 벗어났어요!";

    Ref<RectTransform> rect;
    Ref<Canvas> canvas;
    Ref<HeroPanelUI> panel;
    bool isField = false;
    Ref<Image> unitPortrait;  // template-set
    Ref<Text> costText;       // template-set
    int arrNum = 0;           // the formation slot the unit was drawn from
    int unitNum = 0;
    int cost = 0;

    // Whether a world point lies strictly inside a field of this half-side.
    static bool InsideField(Vec2 world, int mapSize);

    // The world point under the card's middle, where its unit would stand.
    Vec2 DropPoint() const;
    // The message a drop at this world point gets now, in the order the tests are made
    // (gold, cap, area), or null when it would place the unit. A point over another part of
    // the interface (the top bar, a button, the panel) counts as outside the area.
    const char* Refusal(Vec2 world) const;

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnDrop(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    int heldBy_ = -1;  // the finger holding this card, -1 when none

    void DrawUnit();
    void Release();
    void GoHome();
    bool OverInterface() const;
};

}  // namespace pk::game
