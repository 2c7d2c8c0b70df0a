/*
 * Shows or hides a part by switching its whole scene object on or off.
 */
#include "characters/CustomizeElement.h"

#include "platform/core/SceneObject.h"

namespace game {

void CustomizeElement::EnableItem() {
    Object().SetActive(true);
}

void CustomizeElement::DisableItem() {
    Object().SetActive(false);
}

}  // namespace game
