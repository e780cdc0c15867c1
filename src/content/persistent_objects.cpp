// Building the objects that live for the whole run.
#include "content/persistent_objects.h"

#include "content/decorations.h"
#include "content/global_objects.h"
#include "content/sounds.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/engine/engine.h"
#include "services/save_problem_notice.h"

namespace ts {

// Nothing here looks for existing objects: a second call creates a second set, and dropping it is
// left to the components.
void AddPersistentObjects(World& world) {
    AddGlobalObjects(world);
    world.Create("ScoreManager").Add<ScoreManager>();
    Object& sound = world.Create("SoundManager");
    sound.Add<AudioSource>();                 // effects
    // Only this second source loops, so effects play once. Both sources are in place before the
    // SoundManager joins them.
    sound.Add<AudioSource>().loop = true;     // music
    ApplySounds(sound.Add<SoundManager>(), E().resources);
    AddBackgroundStars(world);
    world.Create("SaveProblemNotice").Add<SaveProblemNotice>();
}

}  // namespace ts
