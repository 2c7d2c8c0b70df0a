#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace platform {

// A polyline in world space through its points in order, in one colour.
struct DebugLineStrip {
    std::vector<Vec3> points;
    Color color = Color::White();
};

// A dot at a world position, `size` screen pixels across whatever its distance.
struct DebugDot {
    Vec3 position{0.0f};
    Color color = Color::White();
    float size = 8.0f;
};

// Everything one owner shows.
struct DebugShapeSet {
    std::vector<DebugLineStrip> strips;
    std::vector<DebugDot> dots;
};

// Shapes that authoring aids publish for a window's overlay: data only, drawn or ignored by whoever
// draws the world. Each owner holds one set; publishing replaces that owner's set, so an owner that
// recomputes what it shows never leaves its old shapes behind. An owner is known by its address
// alone (never read through) and withdraws its set before it goes away. Sets stay in the order their
// owners first published, so that a picture of them is the same on every run.
class DebugShapes {
public:
    struct Entry {
        const void* owner;
        DebugShapeSet shapes;
    };

    void Publish(const void* owner, DebugShapeSet shapes);
    void Withdraw(const void* owner);

    // The owner's set; null when it has none.
    const DebugShapeSet* Find(const void* owner) const;
    const std::vector<Entry>& Entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

}  // namespace platform
