// Building the objects that live for the whole run.
#include "content/persistent_objects.h"

#include "content/decorations.h"
#include "content/global_objects.h"
#include "content/sounds.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/engine/engine.h"

namespace ts {

void AddPersistentObjects(World& world) {
    AddGlobalObjects(world);
    world.Create("ScoreManager").Add<ScoreManager>();
    Object& sound = world.Create("SoundManager");
    sound.Add<AudioSource>();                 // effects
    sound.Add<AudioSource>().loop = true;     // music
    ApplySounds(sound.Add<SoundManager>(), E().resources);
    AddBackgroundStars(world);
}

}  // namespace ts
