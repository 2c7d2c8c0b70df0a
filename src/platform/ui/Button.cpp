/*
 * Exposes the click list and the interactable flag by name, and runs the list on a click only
 * while the flag is set.
 */
#include "platform/ui/Button.h"

namespace platform {

void Button::Reflect(TypeBuilder<Button>& type) {
    type.Field("_onClick", &Button::_onClick)
        .Field("_interactable", &Button::_interactable)
        .Method("SetInteractable", &Button::SetInteractable);
}

void Button::OnPointerClick(const PointerEventData&) {
    if (_interactable) {
        _onClick.Invoke();
    }
}

}  // namespace platform
