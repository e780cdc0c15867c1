#pragma once
// The developer's presentation tools, reached from the intro scene in developer mode: the icon
// poser (a large stick that plays its next motion on every tap) and the sticker sheets (three
// sticks a page, each in three motions).
namespace ts {

class Object;
class World;

// Adds the two tools on a canvas of their own and their buttons under `links`, the intro's canvas,
// which is hidden while a tool shows.
void AddDevTools(World& world, Object& links);

}  // namespace ts
