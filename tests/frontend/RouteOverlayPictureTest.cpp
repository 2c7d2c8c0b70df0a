/*
 * Checks the route overlay by counting pixels: each surface's line colour must fill enough of the
 * picture when the overlay is on and be absent when it is off. The counting is written once over a
 * pixel-reading function, with overloads that adapt a Screenshot rendered in the test and a
 * Picture loaded from a file. The first test switches the overlay on the renderer itself. The
 * parameterised one queues key presses in SDL, runs a whole PlayLoop and judges the PNG it writes.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/FrontendFixture.h"
#include "frontend/desktop/PlayLoop.h"
#include "path/RouteOverlay.h"
#include "platform/data/AssetLibrary.h"
#include "platform/render/Picture.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace frontend {
namespace {

using frontend_testing::Near;
using frontend_testing::SceneEngine;
using game::InteractableSurface;
using game::RouteOverlay;
using platform::Color;

// A line's own colour, away from the blended edges.
constexpr float LineTolerance = 0.06f;

// The default of zero lets a list of surfaces alone start a fresh tally.
struct SurfaceCount {
    InteractableSurface surface;
    int pixels = 0;
};

// How many pixels show each surface's line colour, in the order Floor, WallRight, WallLeft.
template <class PixelAt>
std::vector<SurfaceCount> CountSurfaces(int width, int height, PixelAt pixelAt) {
    // Each pixel is held against all three colours, and one that matches none, such as background
    // or a blended edge, counts nowhere.
    std::vector<SurfaceCount> counts{
        {InteractableSurface::Floor}, {InteractableSurface::WallRight}, {InteractableSurface::WallLeft}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color pixel = pixelAt(x, y);
            for (SurfaceCount& count : counts) {
                count.pixels +=
                    Near(pixel, RouteOverlay::SurfaceColor(count.surface), LineTolerance) ? 1 : 0;
            }
        }
    }
    return counts;
}

std::vector<SurfaceCount> CountSurfaces(const Screenshot& shot) {
    return CountSurfaces(shot.Width(), shot.Height(), [&shot](int x, int y) { return shot.At(x, y); });
}

std::vector<SurfaceCount> CountSurfaces(const platform::Picture& picture) {
    return CountSurfaces(picture.Width(), picture.Height(), [&picture](int x, int y) {
        // Rows follow one another at four bytes a pixel: in a picture 270 wide, x = 1, y = 2
        // starts at byte (2 * 270 + 1) * 4 = 2164.
        const std::size_t at = (static_cast<std::size_t>(y) * picture.Width() + x) * 4u;
        // Scales a byte to the 0 to 1 range of Color, so 51 becomes 0.2. The file's alpha is not
        // read; the colour gets 1.
        const auto channel = [&](std::size_t i) { return picture.Pixels()[at + i] / 255.0f; };
        return Color{channel(0), channel(1), channel(2), 1.0f};
    });
}

// Every surface of the fixture route shows in a line of at least this many pixels when the overlay
// is on: a line 3 pixels wide and a hundred long or more.
constexpr int ShownLine = 200;

// Off means not a single matching pixel, so the fixture scene itself must hold nothing near a line
// colour.
void ExpectRouteShown(const std::vector<SurfaceCount>& counts, bool shown) {
    for (const SurfaceCount& count : counts) {
        SCOPED_TRACE("surface " + std::to_string(static_cast<int>(count.surface)));
        if (shown) {
            EXPECT_GE(count.pixels, ShownLine);
        } else {
            EXPECT_EQ(count.pixels, 0);
        }
    }
}

TEST(RouteOverlayPicture, ShowsEachSurfacesLineAndAWhiteDotOnEachWaypointOnlyWhenOn) {
    SceneEngine scene("Route.json");
    scene.Frames(2);
    // No frame runs between the two renders, so the overlay is the only thing that changes.
    const Screenshot without = scene.Render();
    scene.Renderer().SetOverlay(true);
    const Screenshot with = scene.Render();

    ExpectRouteShown(CountSurfaces(without), false);
    ExpectRouteShown(CountSurfaces(with), true);
    for (const char* waypoint :
         {"Route/Start", "Route/Right Wall", "Route/Left Wall", "Route/Take-off", "Route/Landing"}) {
        SCOPED_TRACE(waypoint);
        // The waypoint's world position is projected into the picture and cut to a whole pixel,
        // which must lie inside the dot.
        const platform::Vec2 at = scene.Project(scene.Find(waypoint).GetTransform().Position());
        const auto x = static_cast<int>(at.x);
        const auto y = static_cast<int>(at.y);
        EXPECT_TRUE(Near(with.At(x, y), Color::White(), 0.05f))
            << frontend_testing::Describe(with.At(x, y));
        // The same pixel must not be white without the overlay, or the check above would pass with
        // no dot drawn.
        EXPECT_FALSE(Near(without.At(x, y), Color::White(), 0.05f));
    }
}

// A windowed run's picture of the fixture route, with the overlay flag given and P pressed
// `presses` times before the first frame.
struct ToggleCase {
    const char* name;
    bool overlay;
    int presses;
    // The expected result: an odd number of presses reverses `overlay`, an even number leaves it
    // as given.
    bool shown;
};

class PlayLoopOverlay : public ::testing::TestWithParam<ToggleCase> {};

SDL_Event OverlayKeyDown() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    // Taken from the translator's own constant, so the test follows if the key is changed.
    event.key.keysym.sym = InputTranslator::OverlayKey;
    return event;
}

TEST_P(PlayLoopOverlay, PTogglesTheOverlayFromWhereTheFlagStartsIt) {
    SceneEngine scene("Route.json");
    const auto file = scene.folder.Path() / "route.png";
    PlaySettings settings;
    settings.screenshot = file;
    settings.screenshotAt = 0.05;
    settings.overlay = GetParam().overlay;
    // SDL's queue is shared by the whole process, so events left by an earlier test could reach
    // this loop. It must be emptied before the presses are pushed, or they would be lost too.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < GetParam().presses; ++i) {
        SDL_Event press = OverlayKeyDown();
        // SDL returns 1 only when the event was queued; 0 means it was filtered out, a negative
        // value an error.
        ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    }
    PlayLoop loop(frontend_testing::OffscreenWindow(), *scene.engine);
    std::ostringstream err;
    // Stops here on failure, since the picture read below exists only after a run that succeeded.
    ASSERT_EQ(loop.Run(settings, err), 0) << err.str();

    platform::AssetLibrary library(scene.folder.Path());
    platform::LoadErrors errors;
    const auto picture = library.Load<platform::Picture>("route.png", errors);
    ASSERT_NE(picture, nullptr) << errors.Format();
    ExpectRouteShown(CountSurfaces(*picture), GetParam().shown);
}

// Starting from off, zero, one and two presses show that the key toggles rather than just
// switching on; starting from on, one press shows it can also hide what the flag showed.
INSTANTIATE_TEST_SUITE_P(Presses, PlayLoopOverlay,
                         ::testing::Values(ToggleCase{"OffUntouched", false, 0, false},
                                           ToggleCase{"OffPressedOnce", false, 1, true},
                                           ToggleCase{"OffPressedTwice", false, 2, false},
                                           ToggleCase{"OnUntouched", true, 0, true},
                                           ToggleCase{"OnPressedOnce", true, 1, false}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace frontend
