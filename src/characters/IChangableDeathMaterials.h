#pragma once

namespace game {

// A character whose body turns grey once it is dead.
class IChangableDeathMaterials {
public:
    virtual ~IChangableDeathMaterials() = default;

    virtual void SetDeathMaterials() = 0;
};

}  // namespace game
