#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// An optional part of a character's look (a hair style, an accessory, a skin, a hand weapon): the
// customizer switches it on or off as a whole.
class CustomizeElement : public platform::Behaviour {
public:
    virtual void EnableItem();
    virtual void DisableItem();
};

}  // namespace game
