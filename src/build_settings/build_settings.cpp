// The build's own settings, made once.
#include "build_settings/build_settings.h"

namespace ts {

std::vector<RgbaColor> PaletteSkies() {
    std::vector<RgbaColor> skies;
    for (uint32_t c : palette::kStandard.skies) skies.push_back(RgbaColor::FromRgba(c));
    return skies;
}

const BuildSettings& DefaultBuildSettings() {
    static const BuildSettings settings;   // immutable: values of the build, not state
    return settings;
}

}  // namespace ts
