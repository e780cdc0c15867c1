// Keeping the sky and the camera's clear colour on the main scene's background tint.
#include "content/play_sky_tint.h"

#include "build_settings/palette.h"
#include "services/view_settings.h"

namespace ts {

void PlaySkyTint::Update() {
    if (!background) return;
    // The high-contrast view keeps one sky: the per-run colours would only lower its contrast.
    const Color c = ViewSettings::HighContrast(Prefs()) ? Color::Hex(palette::kHighContrast.skies[0]) : background->color;
    if (camera) camera->backgroundColor = c;
    Material* sky = E().renderSettings.skybox.get();
    if (!sky) return;
    sky->skyBottom = c;
    const float k = 1 - topDarken;
    sky->skyTop = {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace ts
