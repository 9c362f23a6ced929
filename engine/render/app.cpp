#include "engine/render/app.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/platform_text_input.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_query.h"
#include "engine/scene/camera.h"
#include "engine/scene/screenshot.h"
#include "engine/ui/canvas.h"

namespace pk {

namespace {

// Set by the constructor and cleared by the destructor, so App::current() is null outside an App's
// life.
App* gApp = nullptr;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Returns false in every case, so that Open can report and leave in one statement.
bool NoDisplay(const std::string& why, std::string* error) {
    std::string message =
        "no display could be opened (" + why + "); to run without a window, use --headless";
    if (error) *error = message;
    return false;
}

// Whether the renderer is SDL's OpenGL one over a driver that draws in software (llvmpipe,
// softpipe, swrast): the context the renderer made is current, so its name can be asked.
bool DrawsGlOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
    std::string name = info.name;
    // A prefix test, so that "opengles2" counts as well as "opengl". Without a current context
    // glGetString has nothing to ask.
    if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, so the program need not link against an OpenGL library itself.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return false;
    std::string gl = reinterpret_cast<const char*>(text);
    // Searched as substrings, because drivers add details to the name: "llvmpipe (LLVM ...)" must
    // match too.
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

// Whether the machine has a GPU that GL could draw with: without a render node every GL
// driver rasterises on the processor, and asking one only to find that out maps the driver
// (Mesa's with LLVM: some 50 MB) for the rest of the run.
bool MayHaveGpu() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

}  // namespace

App* App::current() {
    return gApp;
}

App::App(AppOptions options) : options_(std::move(options)) {
    SDL_assert(!gApp && "only one App may exist at a time");
    gApp = this;
    SetCaptureScreenOpen(true);
}

App::~App() {
#ifndef __EMSCRIPTEN__
    writing_.clear();  // waits for the files
#endif
    textInput_.reset();
    renderer_.reset();
    audio_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SetCaptureScreenOpen(false);
    gApp = nullptr;
}

bool App::Open(std::string* error) {
    auto fail = [&](const std::string& what) {
        std::string message = what + ": " + SDL_GetError();
        log::Error(message);
        if (error) *error = message;
        return false;
    };
    if (options_.width <= 0 || options_.height <= 0) {
        if (error) *error = "the screen size must be positive";
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (options_.headless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) return fail("cannot make the off-screen surface");
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sdl_) return fail("cannot make the software renderer");
    } else {
#ifdef __EMSCRIPTEN__
        // Keys only from the game's canvas: the page's own text field gets its keys unseen.
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError(), error);
        videoInit_ = true;
        // Without a display SDL falls back to drawing nowhere; only a driver asked for by name
        // (the tests' dummy one) may do that.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
            !(asked && driver == asked))
            return NoDisplay("SDL found only its \"" + driver + "\" video driver", error);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return fail("cannot open the window");
        // A GL that rasterises on the processor (a display without a GPU, such as Xvfb)
        // spends far more than SDL's own software renderer on the same frames.
        auto software = [this] {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        };
        if (!MayHaveGpu()) {
            log::Info("no GPU here: using SDL's software renderer");
            software();
        } else {
            sdl_ = SDL_CreateRenderer(window_, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!sdl_) {
                log::Warning(std::string("no hardware renderer, drawing in software: ") +
                             SDL_GetError());
                software();
            } else if (DrawsGlOnTheProcessor(sdl_)) {
                // The GL driver stays mapped (its vendor library is never let go), but
                // drawing costs far less.
                log::Info("OpenGL draws on the processor here: using SDL's software renderer");
                SDL_DestroyRenderer(sdl_);
                software();
            }
        }
        if (!sdl_) return fail("cannot make a renderer for the window");
        if (options_.sound) {
            audio_ = std::make_unique<AudioDevice>();
            std::string why;
            if (!audio_->Open(&why)) log::Warning("no sound: " + why);
        }
    }
    SDL_RendererInfo info{};
    if (window_ && SDL_GetRendererInfo(sdl_, &info) == 0) {
        bool vsync = info.flags & SDL_RENDERER_PRESENTVSYNC;
        SDL_DisplayMode mode{};
        int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
        pacer_.SetVsync(vsync, refresh);
#ifdef __EMSCRIPTEN__
        log::Info(fmt::format(
            "drawing with SDL's {} renderer, a frame each time the browser paints", info.name));
#else
        log::Info(fmt::format("drawing with SDL's {} renderer, {}", info.name,
                              pacer_.pacedByVsync()
                                  ? fmt::format("frames held to the display's {} Hz", refresh)
                                  : std::string("frames paced by sleeping")));
#endif
    }
    renderer_ = std::make_unique<Renderer>(sdl_, options_.fontPath, options_.boldFontPath);
    textInput_ = std::make_unique<PlatformTextInput>(window_);
    UpdateSize();
    return true;
}

bool App::Resize(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "the screen size must be positive";
        return false;
    }
    if (window_) {
        SDL_SetWindowSize(window_, width, height);
        UpdateSize();
        redraw_ = true;
        return true;
    }
    if (!surface_) {
        if (error) *error = "no screen is open";
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!sdl) {
        if (error) *error = std::string("cannot make the off-screen surface: ") + SDL_GetError();
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    // The textures and fonts belong to the old renderer: they go with it.
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    surface_ = surface;
    sdl_ = sdl;
    renderer_ = std::make_unique<Renderer>(sdl_, options_.fontPath, options_.boldFontPath);
    lastFrameDrawn_ = false;
    UpdateSize();
    return true;
}

bool App::soundOpen() const {
    return audio_ && audio_->isOpen();
}

void App::UpdateSize() {
    // On a high-density display the two sizes differ: a 540x960 window may have 1080x1920 pixels.
    // SDL reports the mouse in window units while the game works in pixels, so input gets both.
    // Headless, the two are the same.
    SDL_GetRendererOutputSize(sdl_, &pixelWidth_, &pixelHeight_);
    int w = pixelWidth_, h = pixelHeight_;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    input_.SetWindowSize(w, h, pixelWidth_, pixelHeight_);
    Screen::SetSize(pixelWidth_, pixelHeight_);
}

void App::PumpEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            quit_ = true;
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                 e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            UpdateSize();
            redraw_ = true;
        } else if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                 e.window.event == SDL_WINDOWEVENT_SHOWN)) {
            redraw_ = true;
        } else {
            input_.Feed(e, engine.input);
        }
    }
    textInput_->Feed(engine.input);
}

bool App::Frame(Engine& engine, float dt, const std::function<void(int)>& afterDraw) {
    if (!sdl_) return false;
    if (window_) PumpEvents(engine);
    Vec2 screen{float(pixelWidth_), float(pixelHeight_)};
    for (Canvas* canvas : Canvas::ActiveCanvases(engine))
        canvas->screenSize = screen;

    auto t0 = std::chrono::steady_clock::now();
    engine.Step(dt);
    auto t1 = std::chrono::steady_clock::now();
    // A window keeps showing its last picture: a frame that would look the same is not drawn
    // again, except now and then, and whenever the window needs its picture back.
    bool draw = !window_ || redraw_ || ++sameFrames_ >= kRedrawEvery || renderer_->Changed(engine);
    if (draw) {
        renderer_->Draw(engine);
        redraw_ = false;
        sameFrames_ = 0;
    }
    lastFrameDrawn_ = draw;
    lastEngine_ = &engine;
    auto t2 = std::chrono::steady_clock::now();
    stepSeconds_ = Seconds(t1 - t0);
    drawSeconds_ = Seconds(t2 - t1);

    ++frames_;
    RunCaptures(engine);
    if (afterDraw) afterDraw(frames_);
    if (window_) {
        if (draw) SDL_RenderPresent(sdl_);
    }
    return !quit_;
}

void App::RunCaptures(Engine& engine) {
    auto answer = [&engine](CaptureDone done, const std::string& error) {
        if (done)
            engine.mainThread.Post([done = std::move(done), error] { done(error.empty(), error); });
    };
#ifndef __EMSCRIPTEN__
    // Files written since the last frame, in the order they were asked for.
    while (!writing_.empty() &&
           writing_.front().error.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        answer(std::move(writing_.front().done), writing_.front().error.get());
        writing_.erase(writing_.begin());
    }
#endif
    for (PendingCapture& c : TakeCaptures()) {
        std::string error;
        SDL_Surface* pixels = ReadyToRead(&error) ? renderer_->ReadPixels(&error) : nullptr;
        if (!pixels) {
            answer(std::move(c.done), error.empty() ? "the screen could not be read" : error);
            continue;
        }
        auto write = [pixels, path = c.path] {
            std::string why;
            if (!Renderer::WritePng(pixels, path, &why) && why.empty()) why = "not written";
            SDL_FreeSurface(pixels);
            return why;
        };
#ifdef __EMSCRIPTEN__
        answer(std::move(c.done), write());  // the browser's build has no threads
#else
        // SDL keeps its error text per thread and frees it only for threads it made itself.
        auto writeOnWorker = [write] {
            std::string why = write();
            SDL_TLSCleanup();
            return why;
        };
        writing_.push_back({std::move(c.done), std::async(std::launch::async, writeOnWorker)});
#endif
    }
}

int App::Run(Engine& engine, int maxFrames, const std::function<void(int)>& afterDraw) {
    int ran = 0;
    if (options_.headless) {
        int frames = maxFrames > 0 ? maxFrames : 1;
        while (ran < frames && !quit_) {
            Frame(engine, options_.fixedFrameSeconds, afterDraw);
            ++ran;
        }
        return ran;
    }
#ifdef __EMSCRIPTEN__
    RunInBrowser(engine, maxFrames, afterDraw);
    return 0;
#else
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    float dt = 1.0f / 60;
    while (!quit_ && (maxFrames <= 0 || ran < maxFrames)) {
        Clock::time_point start = Clock::now();
        if (ran > 0) dt = float(Seconds(start - last));
        last = start;
        Frame(engine, dt, afterDraw);
        ++ran;
        pacer_.EndFrame(engine.time.targetFrameRate);
    }
    return ran;
#endif
}

std::string App::QueryUi(const std::string& path) const {
    if (!lastEngine_) return "{}";
    int w = pixelWidth_;
    if (window_) SDL_GetWindowSize(window_, &w, nullptr);
    return DescribeUi(*lastEngine_, path, pixelWidth_ > 0 ? float(w) / pixelWidth_ : 1);
}

#ifdef __EMSCRIPTEN__
// For the page's scripts and the browser test: Module.ccall("pk_ui_query", "string", ...).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pk_ui_query(const char* path) {
    static std::string answer;
    App* app = App::current();
    answer = app ? app->QueryUi(path ? path : "") : "{}";
    return answer.c_str();
}

namespace {

// What the browser's frame callback needs; it lives as long as the page.
struct BrowserLoop {
    App* app;
    Engine* engine;
    int maxFrames;
    std::function<void(int)> afterDraw;
    int ran = 0;
    std::chrono::steady_clock::time_point last;
};

void BrowserFrame(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    auto now = std::chrono::steady_clock::now();
    float dt = loop->ran > 0 ? float(Seconds(now - loop->last)) : 1.0f / 60;
    loop->last = now;
    bool open = loop->app->Frame(*loop->engine, dt, loop->afterDraw);
    ++loop->ran;
    if (!open || (loop->maxFrames > 0 && loop->ran >= loop->maxFrames))
        emscripten_cancel_main_loop();
}

}  // namespace

void App::RunInBrowser(Engine& engine, int maxFrames, const std::function<void(int)>& afterDraw) {
    // The browser calls each frame when it is about to paint; this call does not return, and
    // what the caller holds on its stack stays alive for the page's lifetime.
    auto* loop = new BrowserLoop{this, &engine, maxFrames, afterDraw};
    emscripten_set_main_loop_arg(BrowserFrame, loop, 0, 1);
}

#endif

bool App::ReadyToRead(std::string* error) {
    if (!renderer_) {
        if (error) *error = "no screen is open";
        return false;
    }
    // After a frame left undrawn the target may no longer hold the picture.
    if (!lastFrameDrawn_ && lastEngine_) {
        renderer_->Draw(*lastEngine_);
        lastFrameDrawn_ = true;
    }
    return true;
}

bool App::SaveScreenshot(const std::string& path, std::string* error) {
    return ReadyToRead(error) && renderer_->SavePng(path, error);
}

}  // namespace pk
