#pragma once

#include <vector>

#include "platform/math/Math.h"

namespace platform {

enum class PointerAction { Down, Up };

// One press or release, in screen pixels from the bottom-left corner.
struct PointerInput {
    PointerAction action = PointerAction::Down;
    Vec2 position{0.0f};
    int pointerId = 0;
};

// What a UI element's pointer callbacks receive.
struct PointerEventData {
    Vec2 position{0.0f};       // where the pointer is now
    Vec2 pressPosition{0.0f};  // where it went down
    int pointerId = 0;
};

// The presses and releases gathered since the last frame, in arrival order. The window and the input
// script push; the UI layer takes them at the start of the frame's every-frame phase.
class PointerQueue {
public:
    void Push(const PointerInput& input) { _pending.push_back(input); }
    // Hands over every pending input and leaves the queue empty.
    std::vector<PointerInput> Take();
    // As Take, into `out` (whatever it held is dropped). The queue and `out` trade buffers, so a
    // queue taken each frame into the same vector allocates only while either buffer grows.
    void TakeInto(std::vector<PointerInput>& out);
    // Drops every pending input, keeping the buffer.
    void Clear() { _pending.clear(); }
    bool Empty() const { return _pending.empty(); }
    const std::vector<PointerInput>& Pending() const { return _pending; }

private:
    std::vector<PointerInput> _pending;
};

}  // namespace platform
