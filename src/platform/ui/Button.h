#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/CallList.h"
#include "platform/data/TypeRegistry.h"

namespace platform {

// A standard push button: a click (a press and release over its object's image, see UiService)
// runs its authored call list, in order, while it is interactable. Like every behaviour, a disabled
// button receives no pointer callbacks at all.
class Button : public Behaviour {
public:
    static void Reflect(TypeBuilder<Button>& type);

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    const CallList& OnClick() const { return _onClick; }

    void OnPointerClick(const PointerEventData& data) override;

private:
    CallList _onClick;
    bool _interactable = true;
};

}  // namespace platform
