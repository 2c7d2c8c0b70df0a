/*
 * Hands over pending inputs by exchanging buffers, so none is copied and the queue ends empty.
 */
#include "platform/core/PointerQueue.h"

#include <utility>

namespace platform {

std::vector<PointerInput> PointerQueue::Take() { return std::exchange(_pending, {}); }

void PointerQueue::TakeInto(std::vector<PointerInput>& out) {
    out.clear();
    std::swap(out, _pending);
}

}  // namespace platform
