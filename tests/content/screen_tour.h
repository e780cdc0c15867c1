#pragma once
// Every screen a player can reach, opened directly and settled (entrances finished), one after
// another, in the main scene and then in the other scenes. The layout and screenshot tests walk
// the same tour, headless or in a window.
#include <functional>
#include <string>
#include <vector>

namespace ts {
class Engine;
class Object;
}

namespace ts::test {

struct TourStop {
    std::string name;                 // "main_result", "intro_credits" ...
    std::string scene;                // the scene it needs
    std::function<void()> open;       // shows it (the scene is loaded)
    std::function<const Object*()> title;   // its main label, which must be drawn
};

class ScreenTour {
public:
    // frame: one frame of the game (headless or in the window).
    ScreenTour(Engine& engine, std::function<void()> frame);
    const std::vector<TourStop>& Stops() const { return stops_; }
    // Loads the stop's scene when another one is active, opens it and ends its entrances; the
    // next frame draws it settled.
    void Visit(const TourStop& stop);
    void SetLanguage(int id);         // every shown text follows at once

private:
    void Settle();
    void EnsureScene(const std::string& name);
    void AddMainStops();
    Engine& engine_;
    std::function<void()> frame_;
    std::vector<TourStop> stops_;
};

}  // namespace ts::test
