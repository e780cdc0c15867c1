#pragma once
// The objects that live for the whole run: the services, the score keeper, the sound manager and
// the stars behind the menus.
// The opening scene brings them; a scene loaded first (tests, the bot) brings copies that destroy
// themselves when the originals already exist.
namespace ts {

class World;

void AddPersistentObjects(World& world);

}  // namespace ts
