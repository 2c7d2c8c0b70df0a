#pragma once

#include <memory>
#include <string>

#include "platform/math/Math.h"
#include "web/BrowserStorage.h"
#include "web/PageLog.h"

namespace platform {
class Engine;
}

namespace frontend {
class TouchInput;
class WebCanvas;
class WebLoop;
}  // namespace frontend

namespace web {

// The game on the page: the engine with every game type, the canvas, touch input, the frame loop,
// saved progress in the browser's storage, and the trace sent to the page line by line.
class BrowserGame {
public:
    // `startScene`: a build index or a scene file under the preloaded assets.
    explicit BrowserGame(std::string startScene);
    ~BrowserGame();
    BrowserGame(const BrowserGame&) = delete;
    BrowserGame& operator=(const BrowserGame&) = delete;

    // Reads the saved progress, then loads the start scene and hands the frame loop to the
    // browser. Returns at once; a failure is shown on the page.
    void Start();

    // The living enemies that the main camera sees on the screen, where their heads are, in the
    // canvas's CSS pixels from its top-left corner, as a JSON list of {"path", "x", "y"}: what a
    // browser test taps at. An empty list before the game runs.
    std::string EnemyPoints() const;
    // The centre of a UI element on a live canvas (`path` from its scene root, e.g. the victory
    // menu's NEXT), in the canvas's CSS pixels from its top-left corner, as JSON {"x", "y"}; null
    // while the element is missing, inactive or off any live canvas. What a browser test presses.
    std::string ElementPoint(const std::string& path) const;
    long long Frames() const;
    // What the last drawn frame cost the GL, as JSON {"drawCalls", "triangles", "stateChanges"};
    // null before the game runs. What the page's benchmark prints of a fight.
    std::string FrameStatistics() const;
    // The canvas's drawing-buffer pixels per CSS pixel now (lowered on a slow GPU); 0 before the
    // game runs.
    double PixelScale() const;
    // Holds the drawing buffer at `scale` pixels per CSS pixel (see WebLoop::HoldPixelScale);
    // nothing before the game runs.
    void HoldPixelScale(double scale);

private:
    void Begin();
    // A screen point of the engine (pixels from the bottom-left) in the canvas's CSS pixels from
    // its top-left corner, as the page's touches give them.
    platform::Vec2 ToCss(platform::Vec2 pixel) const;

    std::string _startScene;
    BrowserStorage _storage;
    PageLog _log;
    std::unique_ptr<platform::Engine> _engine;
    std::unique_ptr<frontend::WebCanvas> _canvas;
    std::unique_ptr<frontend::TouchInput> _input;
    std::unique_ptr<frontend::WebLoop> _loop;
};

}  // namespace web
