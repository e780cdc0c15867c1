#pragma once
// The whole game from its opening scene: content registered, the intro handed over to the main
// scene behind the loading screen, the home panel up. The advertising service is a scripted one
// the test controls. Helpers press buttons as a finger would and run the clock.
#include "support/game_fixture.h"

#include <functional>
#include <string>

namespace ts {
class Button;
class MainController;
class PlayerController;
class ScriptedAds;
}  // namespace ts

namespace ts::test {

class MainSceneTest : public GameTest {
protected:
    void SetUp() override;
    virtual void BeforeStart() {}                 // the saved state of the "install", before anything runs
    virtual bool ScriptedAdvertising() const { return true; }   // false: the desktop's own stand-in, as players get it
    void StartFromIntro();                        // content, intro scene, frames until the home panel shows
    MainController& main();
    PlayerController& play();
    ScriptedAds& ads() { return *ads_; }           // only with ScriptedAdvertising
    void SetVideoReady(bool ready);
    Button* Find(const std::string& keyOrName);   // a clickable button by "^" key or object name
    bool Click(const std::string& keyOrName);     // taps its centre; false when nothing clickable
    void RunUntil(const std::function<bool()>& done, float maxSeconds);
    void StartAttemptAndTap();                    // play, wait for the level, the first tap
    void CrashWithScore(int score);               // dots collected, then a wall
    bool PanelShown(int id);
    void SaveVeteran(int plays, int coins);       // before start: plays, coins, a second stick owned

private:
    ScriptedAds* ads_ = nullptr;
};

}  // namespace ts::test
