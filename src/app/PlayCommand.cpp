#include "app/PlayCommand.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>

#include "app/GameEngine.h"
#include "app/HeadlessRun.h"
#include "app/InputScript.h"
#include "app/StartScene.h"
#include "frontend/PlayLoop.h"
#include "frontend/Window.h"

namespace app {

namespace {

constexpr const char* PlayHelp = R"(usage: stillshot play [OPTIONS]

Opens the scene in a window: click or touch to play, Escape quits. Where no display is available it
says so and runs headless, like `run`.

  --window WxH         the window's size (default 540x960, a portrait phone)
  --fullscreen         fill the screen
  --screenshot FILE    render until real time --at, write a PNG and exit; frames then tick 1/60 s
  --at T               the real time of the picture, in seconds (with --screenshot)
                       (SDL_VIDEODRIVER=offscreen takes pictures with no display at all)
  --scene INDEX|FILE   the scene to start in: a build index or a scene file (default 0)
  --seconds S, --frames N
                       end after S real seconds or N frames (default: when the window closes)
  --frame-dt D         the fixed seconds a frame of a --screenshot run (default 1/60)
)";

int RunHeadless(RunOptions options, platform::Vec2 screen) {
    options.screen = screen;
    HeadlessRun run;
    std::string error;
    if (!run.Prepare(options, error)) {
        std::cerr << error;
        return 1;
    }
    return run.Execute(std::cout, std::cerr);
}

int RunWindow(const PlayOptions& options, frontend::Window& window) {
    const RunOptions& run = options.run;
    std::optional<InputScript> input;
    if (run.input) {
        platform::LoadErrors errors;
        input = InputScript::Load(*run.input, errors);
        if (!input) {
            std::cerr << errors.Format();
            return 1;
        }
    }
    platform::EngineSettings settings;
    settings.assetsRoot = FindAssets(run.assets);
    settings.screenSize = window.PixelSize();
    settings.traceKinds = run.traceKinds;
    if (run.prefs) {
        settings.prefsFile = *run.prefs;
    }
    std::ofstream traceFile;
    const bool traceToStandardOutput = run.trace && *run.trace == "-";
    if (traceToStandardOutput) {
        settings.traceStream = &std::cout;
    } else if (run.trace) {
        traceFile.open(*run.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::cerr << "cannot write the trace file '" << *run.trace << "'\n";
            return 1;
        }
        settings.traceStream = &traceFile;
    }
    const auto engine = MakeGameEngine(std::move(settings));
    if (!LoadStartScene(*engine, run.scene, std::cerr)) {
        return 1;
    }

    frontend::PlaySettings play;
    play.screenshot = options.screenshot;
    play.screenshotAt = options.screenshotAt;
    play.fixedDelta = run.frameDelta;
    play.seconds = run.seconds;
    play.frames = run.frames;
    const platform::Time& time = engine->GetTime();
    const auto applyDueInput = [&](double delta) {
        if (input) {
            for (const InputAction& action :
                 input->TakeDue(time.FrameCount() + 1, time.RealSinceStart() + delta)) {
                ApplyInputAction(*engine, action);
            }
        }
    };
    frontend::PlayLoop loop(window, *engine);
    const int status = loop.Run(play, applyDueInput, std::cerr);

    platform::Trace& trace = engine->GetTrace();
    if (trace.Wants("end")) {
        trace.Write("end", {{"frames", time.FrameCount()}});
    }
    trace.Flush();
    if (status == 0 && options.screenshot && !traceToStandardOutput) {
        const platform::Vec2 size = engine->ScreenSize();
        std::cout << "wrote " << options.screenshot->string() << ": " << size.x << "x" << size.y
                  << " pixels at " << time.RealSinceStart() << " s\n";
    }
    return status;
}

}  // namespace

PlayOptions ParsePlayOptions(const std::vector<std::string>& args) {
    PlayOptions options;
    std::optional<double> at;
    std::vector<std::string> shared;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError{arg + " needs a value"};
            }
            return args[++i];
        };
        if (arg == "--window") {
            options.window = ParseSize(value(), arg);
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--screenshot") {
            options.screenshot = value();
        } else if (arg == "--at") {
            at = ParseSeconds(value(), arg);
        } else if (arg == "--screen") {
            throw UsageError{"play takes the screen size from its window: give --window WxH"};
        } else {
            shared.push_back(arg);
        }
    }
    options.run = ParseRunOptions(shared, false);
    if (options.screenshot.has_value() != at.has_value()) {
        throw UsageError{"--screenshot FILE and --at T go together"};
    }
    if (options.screenshot && (options.run.seconds || options.run.frames)) {
        throw UsageError{"a --screenshot run ends at --at; --seconds and --frames do not apply"};
    }
    options.screenshotAt = at.value_or(0.0);
    return options;
}

int RunPlay(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << PlayHelp << SharedOptionsHelp;
            return 0;
        }
    }
    const PlayOptions options = ParsePlayOptions(args);
    CheckRunOptions(options.run);
    frontend::WindowSettings settings;
    settings.size = options.window;
    settings.fullscreen = options.fullscreen;
    // A picture is taken as fast as frames can be drawn; play waits for the display.
    settings.vsync = !options.screenshot;
    std::string error;
    try {
        auto window = frontend::Window::Open(settings, error);
        if (window != nullptr && (options.screenshot || !window->Invisible())) {
            return RunWindow(options, *window);
        }
        if (options.screenshot) {
            std::cerr << "stillshot: " << error << "\n";
            return 1;
        }
        const std::string reason =
            window != nullptr ? "SDL found only its '" + window->VideoDriver() + "' video driver" : error;
        window.reset();
        std::cerr << "stillshot play: no display to open a window on (" << reason
                  << "); running headless instead, like `stillshot run`\n";
        return RunHeadless(options.run, options.window);
    } catch (const std::exception& failure) {
        std::cerr << "stillshot play: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace app
