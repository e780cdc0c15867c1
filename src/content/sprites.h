#pragma once
// The game's flat icons and interface shapes, drawn by our own code into textures the first time
// a renderer shows them (their sizes are known before; a headless run draws none):
// anti-aliased circles, rounded rectangles, triangles and strokes composed into glyph-like icons.
// Icons are white (tinted by their image's colour) unless they carry their own colours, like the
// coin. They are registered under "Zorvik/Images/Btn/<name>".
#include "platform/engine/math.h"
#include "platform/engine/ui_shapes.h"
#include "services/resource_paths.h"

#include <memory>
#include <string>
#include <vector>

namespace ts {

struct Sprite;
struct Texture;
class Resources;

inline constexpr std::string_view kButtonSpritePrefix = paths::kButtonSprites;

// Every icon name the content uses (SpeedFast, SpeedNormal, Btn_WatchAd0, Btn_CoinContinue,
// Btn_SoundOn, Btn_SoundOff, Btn_MusicOff, Btn_Arcade, Btn_Done, Btn_Play, Btn_Home ...).
const std::vector<std::string>& IconNames();
std::shared_ptr<Texture> DrawIcon(const std::string& name, int pixels);   // empty texture for an unknown name
void RegisterSprites(Resources& resources);                               // every icon and shape

// Interface shapes made once and kept in the resources (the rounded ones: platform/engine/ui_shapes.h).
std::shared_ptr<Sprite> CircleSprite(Resources& resources);               // white disc
std::shared_ptr<Sprite> RingSprite(Resources& resources);                 // white ring, for radial countdowns

}  // namespace ts
