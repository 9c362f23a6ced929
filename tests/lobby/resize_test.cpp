// A lobby whose screen changes size (a resized window, a turned phone) lays itself out as a
// lobby opened at the new size would: pages, tabs, grids and cells follow the new width.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/lobby/lobby_screen.h"
#include "tests/lobby/screen_check.h"

namespace pk::game::testing {
namespace {

// The lobby at rest on a page.
void ShowPage(LobbyScreen& screen, int page) {
    screen.pages().TabClick(page);
    screen.Settle();
}

TEST(LobbyResize, LaysOutAsALobbyOpenedAtTheNewSize) {
    struct Case {
        Shape from, to;
        int page;
    } cases[] = {
        {{540, 960}, {720, 1600}, 1},  // a taller, narrower phone
        {{540, 960}, {1080, 1920}, 2},
        {{720, 1600}, {540, 960}, 0},
        {{540, 960}, {960, 720}, 1},  // turned on its side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ShapeName(c.from) + " to " + ShapeName(c.to) + ", page " +
                     std::to_string(c.page));
        UiLayout expected;
        {
            LobbyScreen fresh(c.to.w, c.to.h);
            ASSERT_TRUE(fresh.ready());
            ShowPage(fresh, c.page);
            expected = TakeUiLayout(fresh.engine());
        }
        LobbyScreen screen(c.from.w, c.from.h);
        ASSERT_TRUE(screen.ready());
        ShowPage(screen, c.page);
        screen.Resize(c.to.w, c.to.h);
        screen.Settle();

        for (const std::string& fault : ResizeFaults(expected, screen.engine(), c.to))
            ADD_FAILURE() << fault;
        if (const char* dir = std::getenv("PK_LOOK_DIR"))
            std::filesystem::copy_file(screen.Screenshot("resized"),
                                       std::string(dir) + "/resized_" + ShapeName(c.from) + "_to_" +
                                           ShapeName(c.to) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace pk::game::testing
