#include "app/PointerTargets.h"

namespace app {

std::optional<platform::Vec2> ScreenPointOfElement(platform::Engine&, const std::string& path, std::string& error) {
    error = "cannot click '" + path + "': this build has no UI layer";
    return std::nullopt;
}

std::optional<platform::Vec2> ScreenPointOfObject(platform::Engine&, const std::string& objectPath,
                                                  const std::string&, std::string& error) {
    error = "cannot tap '" + objectPath + "': this build has no cameras";
    return std::nullopt;
}

}  // namespace app
