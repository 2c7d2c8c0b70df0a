#pragma once

#include <string>

namespace platform {

class Component;

// Tells the authored type name of a component that was not made by name (one added in code). The
// reflection registry answers it; the core layer only asks.
class ComponentNaming {
public:
    virtual ~ComponentNaming() = default;
    // Null when the component's type is not registered.
    virtual const std::string* NameOf(const Component& component) const = 0;
};

}  // namespace platform
