#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {

class UiService;

// The root of a 2D user interface laid over the whole screen. Its layout is authored in canvas
// units for a reference resolution (a portrait phone, 1080 × 1920, by default) and scaled to the
// run's screen by one factor, so the layout keeps its proportions: matching the width (0), the
// height (1) or a blend between them (logarithmic, so that 0.5 sits halfway in ratio). The canvas's
// own rectangle is the whole screen, whatever its object's pose. Canvases draw in ascending sort
// order, then in hierarchy order; a canvas below another canvas in the hierarchy is a canvas of its
// own. A canvas draws and takes presses while it is live.
class Canvas : public Behaviour {
public:
    static void Reflect(TypeBuilder<Canvas>& type);

    Vec2 ReferenceResolution() const { return _referenceResolution; }
    float MatchWidthOrHeight() const { return _matchWidthOrHeight; }
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The screen's size in canvas units.
    Vec2 Size() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    Vec2 _referenceResolution{1080.0f, 1920.0f};  // canvas units
    float _matchWidthOrHeight = 0.0f;             // 0: match the width, 1: the height
    int _sortOrder = 0;
    ServiceMembership<UiService, Canvas> _ui;
};

}  // namespace platform
