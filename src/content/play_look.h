#pragma once
// The play view's look: the cell template (a pad that shows the grid, a dot resting on it, a
// solid wall), the materials of the ball and cells coloured from the palette, and the component
// that re-colours them when the world or the high-contrast setting changes.
#include "build_settings/palette.h"
#include "platform/engine/engine.h"

#include <string>

namespace ts {

struct PlayTuning;

namespace look {
inline constexpr int kWorldLooks = 4;                // worlds 0 .. 3
inline constexpr const char* kCellPath = "Zorvik/Prefabs/Cell";
std::string BallMaterialPath(int world);
std::string WallMaterialPath(int world);
Color Rgba(uint32_t rgba);
const palette::PlayLook& LookOf(const palette::PlayPalette& colours, int world);   // an unknown world looks like world 0
}  // namespace look

void RegisterPlayLook(Resources& resources, const PlayTuning& tuning);   // materials, meshes, the cell template
// Colours every play material for `world` from the palette; the shape-coded palette also turns
// the dots into diamonds and gives the walls' caps their bold colour.
void ApplyPlayLook(Resources& resources, int world, bool highContrast);

class PlayLookSwitch : public Component {
public:
    void Update() override;

private:
    int world_ = -1;
    int highContrast_ = -1;
};

}  // namespace ts
