#include "weapons/KnifeFiring.h"

namespace game {

void KnifeFiring::Reflect(platform::TypeBuilder<KnifeFiring>& type) {
    type.Field("_throwForce", &KnifeFiring::_throwForce).Field("_angularForce", &KnifeFiring::_angularForce);
}

}  // namespace game
