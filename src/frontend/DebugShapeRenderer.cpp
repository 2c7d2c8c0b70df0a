/*
 * Turns world-space line strips and dots into quads in screen pixels and hands them to the sprite
 * batch. Draw joins the main camera's matrices into one projection and walks the same entries
 * three times: backings, coloured lines, dots. Strips pass through Segment, Line and Disc, dots
 * through PointOnScreen and Disc; both paths deal with the near plane before they divide by w. The
 * two disc textures are made once and shared by all draws, so a GL context must be current when
 * the renderer is created and destroyed.
 */
#include "frontend/DebugShapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"

namespace frontend {

namespace {

using platform::Color;
using platform::Vec2;
using platform::Vec3;
using platform::Vec4;

constexpr int DiscSide = 32;
// The rimmed disc's white inside, as a fraction of its radius.
constexpr float RimStart = 0.65f;
const Color Backing{0.0f, 0.0f, 0.0f, 0.6f};

// A disc filling the texture, its edge smoothed over one pixel; with a rim, the outer part of the
// radius is black, and a tint leaves it black.
GLuint MakeDisc(bool rimmed) {
    std::vector<std::uint8_t> pixels;
    const float radius = DiscSide * 0.5f;
    for (int y = 0; y < DiscSide; ++y) {
        for (int x = 0; x < DiscSide; ++x) {
            const float distance =
                std::hypot(static_cast<float>(x) + 0.5f - radius, static_cast<float>(y) + 0.5f - radius);
            // The radius is 16 texels, so alpha falls from 1 to 0 between distances 15 and 16.
            const float alpha = std::clamp(radius - distance, 0.0f, 1.0f);
            // With a rim, white falls to black between distances 9.4 and 10.4 (0.65 * 16); from
            // there to the edge the disc is opaque black.
            const float white = rimmed ? std::clamp(RimStart * radius - distance, 0.0f, 1.0f) : 1.0f;
            const auto level = static_cast<std::uint8_t>(std::lround(white * 255.0f));
            pixels.insert(pixels.end(),
                          {level, level, level, static_cast<std::uint8_t>(std::lround(alpha * 255.0f))});
        }
    }
    return MakeTexture(DiscSide, DiscSide, pixels.data(), GL_LINEAR);
}

// In clip space: how far a point is in front of GL's near plane (negative behind it).
float BeforeNear(const Vec4& clip) {
    return clip.z + clip.w;
}

Vec2 ToPixels(const Vec4& clip, Vec2 pixelSize) {
    // Dividing by w gives -1 to 1 across the screen, which the next line maps to pixels: 0 on an
    // 800 pixel wide target becomes 400. Callers must make sure that w is positive.
    const Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
    return (ndc + 1.0f) * 0.5f * pixelSize;
}

}  // namespace

DebugShapeRenderer::DebugShapeRenderer(GlState& state, TextureCache& textures, SpriteBatch& sprites)
    : _state(state),
      _textures(textures),
      _sprites(sprites),
      _disc(MakeDisc(false)),
      _rimmed(MakeDisc(true)) {}

DebugShapeRenderer::~DebugShapeRenderer() {
    glDeleteTextures(1, &_disc);
    glDeleteTextures(1, &_rimmed);
}

void DebugShapeRenderer::Draw(platform::Engine& engine, Vec2 pixelSize) {
    const auto* service = engine.Service<platform::RenderService>();
    const platform::Camera* camera = platform::Camera::Main(engine);
    if (service == nullptr || camera == nullptr) {
        return;
    }
    const Projection projection{camera->ProjectionMatrix() * camera->ViewMatrix(), pixelSize};
    glViewport(0, 0, static_cast<GLsizei>(pixelSize.x), static_cast<GLsizei>(pixelSize.y));
    _state.SetDepthTest(false);
    _state.SetFaceCulling(false);
    _state.SetDepthWrite(false);
    // One unit is one pixel, with the origin at the bottom left and y up, the same frame that
    // ToPixels produces.
    _sprites.Begin(glm::ortho(0.0f, pixelSize.x, 0.0f, pixelSize.y));
    const auto& entries = service->Shapes().Entries();
    // The backings of all strips go in before any coloured line, so that where strips cross, one
    // strip's backing does not darken another's colour.
    for (const auto& entry : entries) {
        for (const platform::DebugLineStrip& strip : entry.shapes.strips) {
            DrawStrip(projection, strip.points, Backing, BackingWidth);
        }
    }
    for (const auto& entry : entries) {
        for (const platform::DebugLineStrip& strip : entry.shapes.strips) {
            DrawStrip(projection, strip.points, strip.color, LineWidth);
        }
    }
    // Dots come last and so lie over the lines that meet in them.
    for (const auto& entry : entries) {
        for (const platform::DebugDot& dot : entry.shapes.dots) {
            if (const auto centre = PointOnScreen(projection, dot.position)) {
                Disc(_rimmed, *centre, dot.size, dot.color);
            }
        }
    }
    _sprites.End();
    // GL's depth clear obeys the depth write mask, so leaving it off would keep a later clear from
    // working.
    _state.SetDepthWrite(true);
}

void DebugShapeRenderer::DrawStrip(const Projection& projection, const std::vector<Vec3>& points,
                                   const Color& color, float width) {
    // Adding to i rather than subtracting from size() keeps an empty strip from wrapping around;
    // strips of no or one point draw nothing.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto segment = Segment(projection, points[i], points[i + 1]);
        if (!segment) {
            continue;
        }
        Line((*segment)[0], (*segment)[1], color, width);
        // A round join hides the notch between two segments at an angle.
        if (i + 2 < points.size()) {
            Disc(_disc, (*segment)[1], width, color);
        }
    }
}

std::optional<std::array<Vec2, 2>> DebugShapeRenderer::Segment(const Projection& projection, Vec3 from,
                                                               Vec3 to) {
    Vec4 a = projection.viewProjection * Vec4(from, 1.0f);
    Vec4 b = projection.viewProjection * Vec4(to, 1.0f);
    const float beforeA = BeforeNear(a);
    const float beforeB = BeforeNear(b);
    if (beforeA < 0.0f && beforeB < 0.0f) {
        return std::nullopt;
    }
    if (beforeA < 0.0f) {
        // The distance to the near plane changes linearly along the segment. With -1 at a and 3 at
        // b the fraction is -1 / -4 = 0.25, and the mixed point has distance -1 + 0.25 * 4 = 0,
        // just on the plane.
        a = glm::mix(a, b, beforeA / (beforeA - beforeB));
    } else if (beforeB < 0.0f) {
        b = glm::mix(b, a, beforeB / (beforeB - beforeA));
    }
    // Written as a negation so that a NaN w is rejected as well as zero or a negative one.
    if (!(a.w > 0.0f && b.w > 0.0f)) {
        return std::nullopt;
    }
    return std::array<Vec2, 2>{ToPixels(a, projection.pixelSize), ToPixels(b, projection.pixelSize)};
}

std::optional<Vec2> DebugShapeRenderer::PointOnScreen(const Projection& projection, Vec3 world) {
    const Vec4 clip = projection.viewProjection * Vec4(world, 1.0f);
    // Only the centre is tested: a dot is drawn whole or not at all, while a segment is cut.
    if (BeforeNear(clip) < 0.0f || !(clip.w > 0.0f)) {
        return std::nullopt;
    }
    return ToPixels(clip, projection.pixelSize);
}

void DebugShapeRenderer::Line(Vec2 from, Vec2 to, const Color& color, float width) {
    const float length = glm::length(to - from);
    // Points that fall on the same pixel position have no direction, and dividing by their length
    // would give NaN corners.
    if (!(length > 0.0f)) {
        return;
    }
    const Vec2 along = (to - from) / length;
    // The direction turned by a quarter, half the width long. From (0, 0) to (10, 0) at width 4,
    // side is (0, 2) and the corners run (0, -2), (10, -2), (10, 2), (0, 2).
    const Vec2 side = Vec2(-along.y, along.x) * (width * 0.5f);
    const auto corner = [&color](Vec2 at) { return SpriteVertex{Vec3(at, 0.0f), {0.5f, 0.5f}, color}; };
    _sprites.Quad(_textures.White(),
                  {corner(from - side), corner(to - side), corner(to + side), corner(from + side)});
}

void DebugShapeRenderer::Disc(GLuint texture, Vec2 centre, float size, const Color& color) {
    const Vec2 half(size * 0.5f);
    _sprites.Quad(texture, RectangleCorners(centre - half, centre + half, {0.0f, 0.0f}, {1.0f, 1.0f}, color));
}

}  // namespace frontend
