#pragma once
// The pieces of the lobby scene, each built by its own file, and what they share while the
// scene is built.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/handle.h"

namespace pk {
class Engine;
class GameObject;
class Button;
class RectTransform;
class ScrollRect;
}  // namespace pk

namespace pk::game {

class LobbyUIManager;
class MissonMenu;
class NestedScrollManager;
class QuitQuestion;
class ScrollScript;
class UnitMenu;

struct LobbyParts {
    GameObject* canvas = nullptr;
    GameObject* overlays = nullptr;  // the layer of panels over the pages and the top bar
    RectTransform* canvasRect = nullptr;
    LobbyUIManager* ui = nullptr;
    NestedScrollManager* pages = nullptr;
    ScrollRect* pagedView = nullptr;
    std::array<GameObject*, 3> pageContent{};  // the content of each page's scroll view
    std::array<ScrollScript*, 3> pageViews{};
    std::vector<Button*> tabs;
    QuitQuestion* quit = nullptr;
    UnitMenu* unitMenu = nullptr;
    // Panels closed by the back button, in the order they open over each other.
    std::vector<GameObject*> panels;
};

// The top bar with the settings control and the settings panel.
void BuildTopBar(Engine& e, LobbyParts& parts);
// The paged view with its three empty pages, the tab bar and the indicator.
void BuildPagedView(Engine& e, LobbyParts& parts);
void BuildShopPage(Engine& e, LobbyParts& parts);
void BuildStagePage(Engine& e, LobbyParts& parts);
void BuildUnitPage(Engine& e, LobbyParts& parts);

}  // namespace pk::game
