#pragma once
// The persistent objects of the opening scene: the configuration, the game helper, the service
// helper (with the leaderboard front), the global manager and the translations. The opening
// scene's builder calls AddGlobalObjects; a later load of that scene brings copies that destroy
// themselves at once.
namespace ts {

class Object;
class World;
class Resources;

Object& AddGlobalObjects(World& world);        // returns the GlobalHelper's object
void RegisterServicesContent(Resources& resources);   // the message window template

}  // namespace ts
