#pragma once
// The size in pixels of the window or off-screen surface that is drawn to. The main loop
// sets it before every frame; 540 x 960 until then (headless runs without a renderer). The
// cameras and the canvases read it, so a run that draws and one that does not lay out alike.
namespace pk {

struct Screen {
    static int width();
    static int height();
    static void SetSize(int width, int height);  // ignored unless both are positive
};

}  // namespace pk
