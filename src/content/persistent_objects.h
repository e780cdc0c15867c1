#pragma once
// The objects that live for the whole run: the services, the score keeper and the sound manager.
// The opening scene brings them; a scene loaded first (tests, the bot) brings copies that destroy
// themselves when the originals already exist.
namespace ts {

class World;

void AddPersistentObjects(World& world);

}  // namespace ts
