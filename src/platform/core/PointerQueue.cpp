#include "platform/core/PointerQueue.h"

#include <utility>

namespace platform {

std::vector<PointerInput> PointerQueue::Take() { return std::exchange(_pending, {}); }

}  // namespace platform
