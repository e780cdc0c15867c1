#pragma once
// LoadSceneManager: the persistent scene switcher. It loads a scene asynchronously behind a
// loading screen (percentage label and fill bar, kept up for a minimum time) or, when no loading
// screen is set, covers the switch with a snapshot of the screen that slides away upwards. The
// first one to start hands the opening scene over to `defaultSceneName`.
#include "platform/engine/engine.h"
#include "services/static_state.h"

#include <functional>
#include <memory>
#include <string>

namespace ts {

class LoadSceneManager : public Component {
public:
    struct Statics {
        Ref<LoadSceneManager> Instance;
    };
    static inline StaticState<Statics> statics{"LoadSceneManager"};
    static inline Ref<LoadSceneManager>& Instance = statics.value.Instance;
    static constexpr float kReadyProgress = 0.9f;              // the engine's "loaded, waiting to activate"
    static constexpr const char* kSnapshotTemplate = "Zorvik/Prefabs/LoadScreenImage";

    // Scene values.
    std::string defaultSceneName = "MainScene";
    Ref<Text> progressText;
    Ref<Image> progressFill;
    Ref<Object> loadingScreen;                                 // none: the snapshot transition
    Ref<Object> hideAfterLoad;                                 // deactivated at the end of every load
    float minShowMilliseconds = 600;                           // later loads: the screen stays this long
    float firstLoadExtraMilliseconds = 900;                    // first load: this much longer once ready

    int completedLoads = 0;

    void Awake() override;                                     // the creation rule
    void Start() override;                                     // the first manager loads defaultSceneName

    void BeginSceneLoad(const std::string& sceneName);         // shows the screen, starts the load routine
    static void PlaySnapshotTransition();                      // snapshot under the manager, slid away
    // One frame long: the screen as it was drawn, on a new image object under `parent`.
    static Routine CaptureScreenImage(Ref<Object> parent, std::function<void(Object&)> callback, Prefab imageTemplate);
    static void SlideAwayAndDestroy(Object& image);            // up out of view in 1 s, then gone

private:
    Routine LoadRoutine(std::string sceneName);
    float ElapsedMilliseconds() const;                         // loadTimer, whole milliseconds
    void ShowHoldFraction(float d);
    Routine ReleaseTextureLater(std::shared_ptr<Texture> texture);

    double loadTimerStart_ = 0;                                // loadTimer: started with each load
    bool loadTimerRunning_ = false;
    double loadTimerStopped_ = 0;
};

}  // namespace ts
