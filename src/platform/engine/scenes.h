#pragma once
// Scenes registered by name with a builder. A load replaces every object that is not kept across
// loads; it takes effect at the end of the frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ts {

class World;

// The progress of an asynchronous load: 0 .. 0.9 while loading, then done once activated.
struct SceneLoad {
    std::string scene;
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    int framesLeft = 0;
};

class Scenes {
public:
    using Builder = std::function<void(World&)>;

    void Register(std::string name, Builder build) { builders_[std::move(name)] = std::move(build); }
    bool Has(std::string_view name) const { return builders_.find(name) != builders_.end(); }
    const std::string& ActiveName() const { return active_; }

    bool Load(std::string_view name);                                  // false for an unknown name; replaces at frame end
    std::shared_ptr<SceneLoad> LoadAsync(std::string_view name);       // nullptr for an unknown name
    int asyncLoadFrames = 3;                                           // frames an asynchronous load takes

    // Engine side: called at the end of the frame. True when a scene was switched.
    bool ApplyPending(World& world);
    void AdvanceAsync();                                               // once per frame
    void Clear() { builders_.clear(); pending_.clear(); active_.clear(); async_.reset(); }

private:
    std::map<std::string, Builder, std::less<>> builders_;
    std::string active_, pending_;
    std::shared_ptr<SceneLoad> async_;
};

}  // namespace ts
