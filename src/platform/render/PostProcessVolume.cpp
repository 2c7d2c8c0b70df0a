#include "platform/render/PostProcessVolume.h"

#include <algorithm>

namespace platform {

void PostProcessVolume::Reflect(TypeBuilder<PostProcessVolume>& type) {
    type.Field("_weight", &PostProcessVolume::_weight)
        .Field("_vignetteColor", &PostProcessVolume::_vignetteColor)
        .Field("_vignetteIntensity", &PostProcessVolume::_vignetteIntensity)
        .Field("_vignetteSmoothness", &PostProcessVolume::_vignetteSmoothness)
        .Property("vignetteStrength", &PostProcessVolume::VignetteStrength)
        .Method("SetWeight", &PostProcessVolume::SetWeight);
}

void PostProcessVolume::SetWeight(float weight) {
    _weight = std::clamp(weight, 0.0f, 1.0f);
}

void PostProcessVolume::OnCreate() {
    // An authored weight outside 0..1 reads as its nearest end, as a set one does.
    SetWeight(_weight);
}

}  // namespace platform
