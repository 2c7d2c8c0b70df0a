/*
 * Flattens the live canvases into one bottom-first list of images and labels, and searches that
 * same list from its end to find what a pointer hits. OnFrame drains the queued pointer inputs
 * into presses and releases: a press stores its object and receivers in `_presses`, and the
 * release with the same pointer id takes them out again. The hit test rebuilds the list whenever
 * it runs, so what one callback changes in the UI already counts for the next input of the same
 * frame.
 */
#include "platform/ui/UiService.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutTransform.h"
#include "platform/ui/TextLabel.h"

namespace platform {

namespace {

// The place of an object in the hierarchy of the loaded scenes, into `key`, comparable
// lexicographically: the scene (the loaded one first, then the kept objects), the root's index among
// the scene's roots in creation order, then each child index.
void HierarchyKey(const SceneObject& object, const SceneManager& scenes, std::vector<std::size_t>& key) {
    // The key is gathered from the object up to its root and reversed at the end. For the second
    // child of the third root in the active scene, 1, 2 and 0 are pushed, giving {0, 2, 1}. A
    // parent's key is a prefix of its child's and so compares lower, which puts a nested canvas
    // after the one above it when their sort orders are equal.
    key.clear();
    const Transform* current = &object.GetTransform();
    for (const Transform* parent = current->Parent(); parent != nullptr; parent = current->Parent()) {
        const auto& siblings = parent->Children();
        key.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), current) -
                                               siblings.begin()));
        current = parent;
    }
    // The climb has ended, so `current` is the root here, and it is the root's scene that is
    // looked up.
    const Scene& scene = current->Object().GetScene();
    std::size_t rootIndex = 0;
    for (const auto& candidate : scene.Objects()) {
        if (candidate.get() == &current->Object()) {
            break;
        }
        // Objects with a parent add nothing, so the index counts just the roots that stand before
        // this one in the scene's list.
        rootIndex += candidate->GetTransform().Parent() == nullptr ? 1 : 0;
    }
    key.push_back(rootIndex);
    key.push_back(&scene == scenes.ActiveScene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
}

// Adds the object's own elements before going down, so children land later in the list and draw on
// top. `frame` must be the object's own frame. Testing ActiveSelf alone is enough for a child,
// because the descent stops at an inactive object and does not reach what is below it.
void CollectElements(SceneObject& object, const LayoutFrame& frame, const Canvas& canvas,
                     std::vector<UiElement>& out) {
    const Rect screenRect = frame.ScreenRect();
    for (const auto& component : object.Components()) {
        if (auto* image = dynamic_cast<Image*>(component.get()); image != nullptr && image->IsLive()) {
            out.push_back(UiElement{&canvas, image, nullptr, screenRect});
        } else if (auto* label = dynamic_cast<TextLabel*>(component.get());
                   label != nullptr && label->IsLive()) {
            out.push_back(UiElement{&canvas, nullptr, label, screenRect});
        }
    }
    for (const Transform* child : object.GetTransform().Children()) {
        SceneObject& childObject = child->Object();
        // A canvas below draws as a canvas of its own.
        if (childObject.ActiveSelf() && childObject.GetComponent<Canvas>() == nullptr) {
            CollectElements(childObject, frame.Inner(childObject), canvas, out);
        }
    }
}

// The live behaviours of the object, in component order.
std::vector<Behaviour*> LiveBehaviours(const SceneObject& object) {
    std::vector<Behaviour*> live;
    for (const auto& component : object.Components()) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        if (behaviour != nullptr && behaviour->IsLive()) {
            live.push_back(behaviour);
        }
    }
    return live;
}

// Calls each receiver that is still live when its turn comes: an earlier one may disable it.
template <class Callback>
void Deliver(const std::vector<Behaviour*>& receivers, Callback callback, const PointerEventData& data) {
    for (Behaviour* behaviour : receivers) {
        if (behaviour->IsLive()) {
            (behaviour->*callback)(data);
        }
    }
}

}  // namespace

void UiService::Join(Canvas& canvas) {
    _canvases.push_back(&canvas);
}

void UiService::Leave(Canvas& canvas) {
    std::erase(_canvases, &canvas);
}

std::vector<UiElement> UiService::DrawList() const {
    std::vector<UiElement> elements;
    DrawList(elements);
    return elements;
}

void UiService::DrawList(std::vector<UiElement>& elements) const {
    elements.clear();
    // The keys grow but do not shrink, so the inner vectors keep their capacity. Entries past the
    // current canvas count are stale but go unread, as `_canvasOrder` holds just indices below
    // that count.
    if (_canvasKeys.size() < _canvases.size()) {
        _canvasKeys.resize(_canvases.size());
    }
    _canvasOrder.clear();
    for (std::size_t i = 0; i < _canvases.size(); ++i) {
        HierarchyKey(_canvases[i]->Object(), _engine.Scenes(), _canvasKeys[i]);
        _canvasOrder.push_back(i);
    }
    // Sorts indices, leaving `_canvases` and the keys in place. Canvases with sort orders 5, 0, 0
    // and keys {0,0}, {0,2}, {0,1} come out as 2, 1, 0.
    std::sort(_canvasOrder.begin(), _canvasOrder.end(), [this](std::size_t a, std::size_t b) {
        if (_canvases[a]->SortOrder() != _canvases[b]->SortOrder()) {
            return _canvases[a]->SortOrder() < _canvases[b]->SortOrder();
        }
        return _canvasKeys[a] < _canvasKeys[b];
    });
    for (const std::size_t index : _canvasOrder) {
        Canvas& canvas = *_canvases[index];
        CollectElements(canvas.Object(), LayoutFrame::OfCanvas(canvas), canvas, elements);
    }
}

Image* UiService::ElementAt(Vec2 screenPoint) const {
    const std::vector<UiElement> elements = DrawList();
    // Last drawn is topmost, hence the reverse walk. An image that is no raycast target does not
    // end the search; what lies beneath it can still be hit.
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        if (element->image != nullptr && element->image->RaycastTarget() &&
            element->screenRect.Contains(screenPoint)) {
            return element->image;
        }
    }
    return nullptr;
}

void UiService::OnFrame() {
    for (const PointerInput& input : _engine.Pointer().Take()) {
        if (input.action == PointerAction::Down) {
            PressDown(input);
        } else {
            // Whatever is not a Down counts as a release.
            Release(input);
        }
    }
}

void UiService::SceneUnloaded(Scene& scene) {
    // A press holds bare pointers into its scene, so it is dropped with the scene and its later
    // release finds nothing. The test reads the scene through the object, which must therefore
    // still exist when this is called.
    std::erase_if(_presses, [&scene](const Press& press) { return &press.element->GetScene() == &scene; });
}

void UiService::PressDown(const PointerInput& input) {
    // A second press of a pointer that never reported its release replaces the first.
    std::erase_if(_presses, [&input](const Press& press) { return press.pointerId == input.pointerId; });
    Image* target = ElementAt(input.position);
    if (target == nullptr) {
        return;
    }
    SceneObject& element = target->Object();
    std::vector<Behaviour*> receivers = LiveBehaviours(element);
    // The press begins here, so the current point and the press point are the same.
    Deliver(receivers, &Behaviour::OnPointerDown, PointerEventData{input.position, input.position, input.pointerId});
    _presses.push_back({input.pointerId, &element, input.position, std::move(receivers)});
}

void UiService::Release(const PointerInput& input) {
    const auto found = std::find_if(_presses.begin(), _presses.end(), [&input](const Press& press) {
        return press.pointerId == input.pointerId;
    });
    // There is no entry when the press hit no image or its scene has been unloaded; such a release
    // is ignored.
    if (found == _presses.end()) {
        return;
    }
    // Copied and erased before the callbacks run, so a handler that leads to a change of
    // `_presses` cannot invalidate the iterator or the receivers being walked.
    const Press press = *found;
    _presses.erase(found);
    const PointerEventData data{input.position, press.position, input.pointerId};
    Deliver(press.receivers, &Behaviour::OnPointerUp, data);
    // This hit test follows OnPointerUp and sees the UI as those handlers left it: if one of them
    // hides the object, no click follows. Objects are compared rather than images, so another
    // image on the same object also counts.
    const Image* under = ElementAt(input.position);
    if (under != nullptr && &under->Object() == press.element) {
        Deliver(press.receivers, &Behaviour::OnPointerClick, data);
    }
}

}  // namespace platform
