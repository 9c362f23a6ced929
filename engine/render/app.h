#pragma once
// The program's window and main loop. Windowed: an SDL window with a hardware renderer where
// one exists (software otherwise), SDL events fed to the engine's input, frames paced to
// time.targetFrameRate. Headless: no window and no sound device; frames are drawn in software
// to an off-screen surface of the chosen size, with a fixed frame time, so screenshots work
// on a machine without a display.
//
// Windowed frames are paced by FramePacer: vsync where the renderer has it, else sleeping,
// never spinning. A windowed frame that would show the same picture as the last one drawn
// (Renderer::Changed) is not drawn or presented, except once every kRedrawEvery frames and
// when the window is exposed or resized.
//
// One frame (Frame): SDL events to input; the screen size to Screen and every canvas;
// engine.Step(dt); drawing; pending screen captures; present. A capture game code asks for
// (CaptureScreenshot) has its pixels read in that frame and its PNG encoded on a worker
// thread (in the browser, which has none, at once), so a large screen does not stall a frame;
// its answer is posted at the first frame after the file is written. Thread: main only; one
// App at a time.
#include <functional>
#ifndef __EMSCRIPTEN__
#include <future>
#endif
#include <memory>
#include <string>
#include <vector>

#include "engine/render/frame_pacer.h"
#include "engine/render/sdl_input.h"
#include "engine/scene/screenshot.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace pk {

class AudioDevice;
class Engine;
class PlatformTextInput;
class Renderer;

struct AppOptions {
    bool headless = false;
    int width = 540;  // window or surface size in pixels
    int height = 960;
    std::string title = "Pixel Keep";
    bool sound = true;                    // open the audio device (never when headless)
    float fixedFrameSeconds = 1.0f / 60;  // headless frame time
    std::string fontPath, boldFontPath;   // empty: the fonts-nanum font found on the system
};

class App {
  public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* current();

    // Opens the window (or the off-screen surface), the renderer and the audio device. False
    // (error says why) when nothing can be drawn to; a missing audio device is only logged.
    bool Open(std::string* error = nullptr);

    // Runs frames until the window closes, Quit is called or maxFrames (> 0) have run.
    // afterDraw runs after each frame is drawn and before it is shown, with the frame's
    // number counted from 1: the place to save the finished frame. Returns the frames run.
    // In a browser the frames are the browser's own (one each time it paints) and Run never
    // returns to its caller: the page keeps running after it.
    int Run(Engine& engine, int maxFrames = 0, const std::function<void(int)>& afterDraw = {});
    // One frame with this frame time. False once the window was closed or Quit called.
    bool Frame(Engine& engine, float dt, const std::function<void(int)>& afterDraw = {});
    void Quit() { quit_ = true; }
    // A window is asked for the new size (the size follows its event); an off-screen surface
    // is made again at that size, as a rotated or resized screen would be. Every canvas and
    // camera takes the new size at the next frame. False when nothing can draw at that size.
    bool Resize(int width, int height, std::string* error = nullptr);

    // Writes the frame last drawn (call it from afterDraw when windowed) as a 24-bit PNG.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

    // The last frame's scene and UI object at `path`, as DescribeUi (engine/render/ui_query.h)
    // gives it in window points; the browser exports it to the page's scripts (pk_ui_query).
    std::string QueryUi(const std::string& path) const;

    Renderer& renderer() { return *renderer_; }
    const AppOptions& options() const { return options_; }
    int width() const { return pixelWidth_; }
    int height() const { return pixelHeight_; }
    bool soundOpen() const;
    const SdlInput& sdlInput() const { return input_; }

    // Seconds the last frame spent in engine.Step and in drawing.
    double lastStepSeconds() const { return stepSeconds_; }
    double lastDrawSeconds() const { return drawSeconds_; }

  private:
    void PumpEvents(Engine& engine);
    void UpdateSize();
    void RunCaptures(Engine& engine);
    // Draws the last frame again if it was left undrawn, so its pixels can be read.
    bool ReadyToRead(std::string* error);
#ifdef __EMSCRIPTEN__
    void RunInBrowser(Engine& engine, int maxFrames, const std::function<void(int)>& afterDraw);
#endif

    AppOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless target
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AudioDevice> audio_;
    SdlInput input_;
    std::unique_ptr<PlatformTextInput> textInput_;
    FramePacer pacer_;
    // Frames alike in a row are drawn once every this many.
    static constexpr int kRedrawEvery = 30;
    bool redraw_ = true;  // the window needs its picture drawn whatever the frame shows
    int sameFrames_ = 0;
    bool lastFrameDrawn_ = false;
    Engine* lastEngine_ = nullptr;
    bool videoInit_ = false;
    bool quit_ = false;
    int frames_ = 0;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double stepSeconds_ = 0, drawSeconds_ = 0;
#ifndef __EMSCRIPTEN__
    // Captures whose PNG is being written: the error, empty when written. Waited for when the
    // App goes; their answers are then dropped, since their engine may be gone.
    struct Writing {
        CaptureDone done;
        std::future<std::string> error;
    };
    std::vector<Writing> writing_;
#endif
};

}  // namespace pk
