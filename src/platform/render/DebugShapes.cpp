/*
 * Keeps one set of shapes per owner in a vector, searched linearly by address.
 */
#include "platform/render/DebugShapes.h"

#include <algorithm>
#include <utility>

namespace platform {

void DebugShapes::Publish(const void* owner, DebugShapeSet shapes) {
    const auto known = std::find_if(_entries.begin(), _entries.end(),
                                    [owner](const Entry& entry) { return entry.owner == owner; });
    if (known != _entries.end()) {
        // Replacing in place keeps the owner's position in the drawing order.
        known->shapes = std::move(shapes);
        return;
    }
    _entries.push_back({owner, std::move(shapes)});
}

void DebugShapes::Withdraw(const void* owner) {
    // Erasing keeps the order of the remaining sets; an unknown owner changes nothing.
    std::erase_if(_entries, [owner](const Entry& entry) { return entry.owner == owner; });
}

const DebugShapeSet* DebugShapes::Find(const void* owner) const {
    const auto known = std::find_if(_entries.begin(), _entries.end(),
                                    [owner](const Entry& entry) { return entry.owner == owner; });
    // The pointer leads into the vector, so a later Publish or Withdraw can invalidate it.
    return known != _entries.end() ? &known->shapes : nullptr;
}

}  // namespace platform
