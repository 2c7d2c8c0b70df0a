/*
 * Plays the game in a window or, where none can be shown, headless. RunPlay checks the options,
 * loads a replay ahead of the window because its recorded screen sets the window's size, then
 * hands over to RunWindow or RunHeadless. Both copy the run options, fill in the screen size,
 * prepare the shared Runner and turn the outcome into an exit status. A replay that fails to load
 * gives 2, a failed preparation 1, and a UsageError from the option checks passes to the caller.
 */
#include "app/PlayCommand.h"

#include <exception>
#include <iostream>

#include "app/OptionParser.h"
#include "app/Runner.h"
#include "frontend/desktop/PlayLoop.h"
#include "frontend/desktop/Window.h"

namespace app {

namespace {

// Ends in a newline, since SharedOptionsHelp is printed right after it.
constexpr const char* PlayHelp = R"(usage: stillshot play [OPTIONS]

Opens the scene in a window: click or touch to play, P shows or hides the route overlay, Escape
quits. With --bot a bot plays instead: a demo to watch. With --record FILE the game is written to
a replay file when it ends (Escape, closing the window, --seconds or --frames); --replay FILE
shows one at its recorded pace on a window of its recorded size. Where no display is available it
says so and runs headless, like `run`.

  --window WxH         the window's size (default 540x960, a portrait phone)
  --fullscreen         fill the screen
  --screenshot FILE    render until real time --at, write a PNG and exit; frames then tick 1/60 s
  --at T               the real time of the picture, in seconds (with --screenshot)
                       (SDL_VIDEODRIVER=offscreen takes pictures with no display at all)
  --overlay            start with the route overlay on: each waypoint's path as a line coloured by
                       its surface (orange floor, magenta right wall, green left wall), waypoints
                       and a jump's samples as white dots
  --scene INDEX|FILE   the scene to start in: a build index or a scene file (default 0)
  --seconds S, --frames N
                       end after S real seconds or N frames (default: when the window closes)
  --frame-dt D         the fixed seconds a frame of a --screenshot run (default 1/60)
)";

// `options` is a copy, so setting the screen leaves the caller's options alone. `screen` is the
// size the window was meant to have.
int RunHeadless(Runner& run, RunOptions options, platform::Vec2 screen) {
    options.screen = screen;
    std::string error;
    if (!run.Prepare(options, FramePacing::Fixed, error)) {
        std::cerr << error;
        return 1;
    }
    const int status = run.RunHeadless(std::cout, std::cerr);
    // A failed run keeps its own status; Conclude is asked only after a run that returned 0.
    return status != 0 ? status : run.Conclude(std::cerr);
}

int RunWindow(Runner& run, const PlayOptions& options, frontend::Window& window) {
    RunOptions runOptions = options.run;
    // Takes the size the window really has in pixels, which can differ from the one asked for, as
    // with --fullscreen.
    runOptions.screen = window.PixelSize();
    // A picture is taken at fixed frames so that it is the same on every run.
    const FramePacing pacing = options.screenshot ? FramePacing::Fixed : FramePacing::WallClock;
    std::string error;
    if (!run.Prepare(runOptions, pacing, error)) {
        std::cerr << error;
        return 1;
    }
    if (!run.LoadStartScene(std::cerr)) {
        return 1;
    }

    frontend::PlaySettings play;
    play.screenshot = options.screenshot;
    play.screenshotAt = options.screenshotAt;
    play.fixedDelta = runOptions.frameDelta;
    play.seconds = runOptions.seconds;
    play.frames = runOptions.frames;
    play.overlay = options.overlay;
    // The loop gets a pointer to the deltas held by the Runner's replay, not a copy, so `run` must
    // keep that replay until loop.Run returns.
    if (const Replay* replay = run.LoadedReplay()) {
        play.recordedDeltas = &replay->deltas;
    }
    platform::Engine& engine = run.GetEngine();
    frontend::PlayLoop loop(window, engine);
    const int status = loop.Run(play, std::cerr);
    // Called whatever the status, and ahead of Conclude.
    run.Finish();
    if (status == 0 && !options.screenshot) {
        return run.Conclude(std::cerr);
    }
    // The line is left out when the trace goes to standard output, where it would land among the
    // JSON records.
    if (status == 0 && options.screenshot && !run.TraceToStandardOutput()) {
        const platform::Vec2 size = engine.ScreenSize();
        std::cout << "wrote " << options.screenshot->string() << ": " << size.x << "x" << size.y
                  << " pixels at " << engine.GetTime().RealSinceStart() << " s\n";
    }
    return status;
}

}  // namespace

PlayOptions ParsePlayOptions(const std::vector<std::string>& args) {
    PlayOptions options;
    // Optional, so that a missing --at can be told from "--at 0".
    std::optional<double> at;
    OptionParser parser;
    AddSharedRunOptions(parser, options.run);
    parser.AddValue("--window", [&options](const std::string& option, const std::string& value) {
        options.window = ParseSize(value, option);
    });
    parser.AddFlag("--fullscreen", [&options](const std::string&) { options.fullscreen = true; });
    parser.AddFlag("--overlay", [&options](const std::string&) { options.overlay = true; });
    parser.AddValue("--screenshot",
                    [&options](const std::string&, const std::string& value) { options.screenshot = value; });
    parser.AddValue("--at", [&at](const std::string& option, const std::string& value) {
        at = ParseSeconds(value, option);
    });
    // Registered only to give a more helpful message than "unknown option". As a flag it throws
    // even when no value follows.
    parser.AddFlag("--screen", [](const std::string&) {
        throw UsageError{"play takes the screen size from its window: give --window WxH"};
    });
    parser.Parse(args);
    CheckRunOptions(options.run);
    // True when just one of the two was given; both or neither is fine.
    if (options.screenshot.has_value() != at.has_value()) {
        throw UsageError{"--screenshot FILE and --at T go together"};
    }
    if (options.screenshot && (options.run.record || options.run.replay)) {
        throw UsageError{"a --screenshot run takes a picture; --record and --replay do not apply"};
    }
    if (options.screenshot && (options.run.seconds || options.run.frames)) {
        throw UsageError{"a --screenshot run ends at --at; --seconds and --frames do not apply"};
    }
    options.screenshotAt = at.value_or(0.0);
    return options;
}

int RunPlay(const std::vector<std::string>& args) {
    // Looked for before any parsing, so help is shown even beside options that would be refused.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::cout << PlayHelp << SharedOptionsHelp;
            return 0;
        }
    }
    const PlayOptions options = ParsePlayOptions(args);
    CheckNamedPaths(options.run);
    Runner run;
    std::string error;
    if (!run.LoadReplay(options.run, error)) {
        std::cerr << error;
        return 2;
    }
    frontend::WindowSettings settings;
    // A replay is shown on a window of the screen it was recorded on.
    settings.size = run.LoadedReplay() != nullptr ? run.LoadedReplay()->screen : options.window;
    settings.fullscreen = options.fullscreen;
    // A picture is taken as fast as frames can be drawn; play waits for the display.
    settings.vsync = !options.screenshot;
    try {
        auto window = frontend::Window::Open(settings, error);
        // A screenshot may use an invisible window, as with the offscreen driver; play needs one
        // that can be seen.
        if (window != nullptr && (options.screenshot || !window->Invisible())) {
            return RunWindow(run, options, *window);
        }
        // A headless run would write no picture, so there is no falling back here.
        if (options.screenshot) {
            std::cerr << "stillshot: " << error << "\n";
            return 1;
        }
        // Built before the reset below, because it may still ask the window for its driver.
        const std::string reason =
            window != nullptr ? "SDL found only its '" + window->VideoDriver() + "' video driver" : error;
        // Closes the unusable window before the headless run starts.
        window.reset();
        std::cerr << "stillshot play: no display to open a window on (" << reason
                  << "); running headless instead, like `stillshot run`\n";
        return RunHeadless(run, options.run, settings.size);
    } catch (const std::exception& failure) {
        std::cerr << "stillshot play: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace app
