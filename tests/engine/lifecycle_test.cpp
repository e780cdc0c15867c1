/*
 * Runs the engine frame by frame and checks the order in which component callbacks, scene loads
 * and frame phases happen. Small components write a line to a shared log from their callbacks, and
 * the tests compare that log, a counter or a Ref with what should have happened by then. The log
 * is a member of the fixture but is reached through a global pointer, so the pointer has to be set
 * before the first component is added. Clearing the log between steps limits the next comparison
 * to what the last action caused.
 */
#include "platform/engine/engine.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ts {
namespace {

// Set only between SetUp and TearDown. The callbacks below write through it without a null check,
// so Probe and Watcher belong in tests that use this fixture.
std::vector<std::string>* gLog = nullptr;

struct Probe : Component {
    explicit Probe(std::string n) : name(std::move(n)) {}
    std::string name;
    void Awake() override { gLog->push_back(name + ".Awake"); }
    void Start() override { gLog->push_back(name + ".Start"); }
    void Update() override { gLog->push_back(name + ".Update"); }
    void OnDestroy() override { gLog->push_back(name + ".OnDestroy"); }
};

// Says when it is enabled and disabled, besides its awakening and its end.
struct Watcher : Component {
    explicit Watcher(std::string n) : name(std::move(n)) {}
    std::string name;
    void Awake() override { gLog->push_back(name + ".Awake"); }
    void OnEnable() override { gLog->push_back(name + ".OnEnable"); }
    void OnDisable() override { gLog->push_back(name + ".OnDisable"); }
    void OnDestroy() override { gLog->push_back(name + ".OnDestroy"); }
};

// A manager that keeps one copy alive across scene loads, as the game's services do.
struct Singleton : Component {
    static inline Ref<Singleton> instance;
    void Awake() override {
        // A second copy finds the first through the static Ref and removes its own object. The
        // return matters: without it the copy would take over instance and mark itself as kept.
        if (instance && instance.get() != this) {
            object().world().Destroy(&object());
            return;
        }
        instance = this;
        object().world().KeepOnLoad(object());
    }
};

// Counts its fixed steps into a number the test keeps, so the count outlives the component.
struct Stepper : Component {
    explicit Stepper(int& c) : count(c) {}
    // A reference, so the number must be declared where it outlives the component; the tests use
    // locals of the test body.
    int& count;
    void FixedUpdate() override { ++count; }
};
struct InheritsStep : Stepper {   // its FixedUpdate is its base's
    using Stepper::Stepper;
    // Gives the type an override of its own that is not FixedUpdate, so looking only at what the
    // type itself declares would miss the inherited step.
    void Update() override {}
};

class LifecycleTest : public test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gLog = &log;
        // The Ref is static and would carry over from one test to the next; each test must start
        // with no manager.
        Singleton::instance.reset();
    }
    void TearDown() override {
        // The base goes first, because components that end during its teardown may still write to
        // the log.
        GameTest::TearDown();
        gLog = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, AwakeAtOnceStartBeforeFirstUpdateDestroyAtFrameEnd) {
    World& w = engine().world;
    Object& a = w.Create("a");
    a.Add<Probe>("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake"}));
    // One frame gives both Start and Update, in that order; Awake was already logged by Add,
    // before any frame ran.
    game().Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update"}));
    log.clear();
    Ref<Object> ref(a);
    w.Destroy(&a);
    EXPECT_FALSE(ref) << "a Ref reads empty as soon as its object is destroyed";
    EXPECT_TRUE(log.empty()) << "the object itself is freed at the end of the frame";
    game().Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDestroy"}));
}

// The fixed step visits only types with a FixedUpdate: one inherited counts, and inactive,
// disabled and destroyed components get none.
TEST_F(LifecycleTest, FixedStepReachesEveryTypeWithAFixedUpdateWhileItIsActive) {
    World& w = engine().world;
    int own = 0, inherited = 0, inactive = 0, disabled = 0, destroyed = 0;
    w.Create("own").Add<Stepper>(own);
    w.Create("inherited").Add<InheritsStep>(inherited);
    Object& off = w.Create("inactive");
    off.Add<Stepper>(inactive);
    off.SetActive(false);
    w.Create("disabled").Add<Stepper>(disabled).enabled = false;
    Object& gone = w.Create("destroyed");
    gone.Add<Stepper>(destroyed);
    // Destroyed before any frame has run, so even the first fixed step must pass it by.
    w.Destroy(&gone);
    game().Frames(60);
    EXPECT_GT(own, 10);
    // How many fixed steps fit into 60 frames is left loose above, but both components live
    // through the same steps, so their counts must be equal.
    EXPECT_EQ(inherited, own);
    EXPECT_EQ(inactive, 0);
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(destroyed, 0);
    // The same component now counts, which shows that the zero above came from being inactive and
    // not from a type that is never stepped.
    off.SetActive(true);
    game().Frames(60);
    EXPECT_GT(inactive, 10);
}

TEST_F(LifecycleTest, TemplateAwakesOnlyWhenWholeTreeExistsAndInactiveWaitsForActivation) {
    World& w = engine().world;
    Prefab prefab{[](World& world) -> Object& {
        Object& root = world.Create("root");
        root.Add<Probe>("root");
        Object& child = world.Create("child", &root);
        child.Add<Probe>("child");
        Object& hidden = world.Create("hidden", &root);
        hidden.SetActive(false);
        hidden.Add<Probe>("hidden");
        // Logged as the last act of the builder: an Awake that ran during building would stand
        // before it in the log.
        gLog->push_back("built");
        return root;
    }};
    Object* root = w.Instantiate(prefab);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"built", "root.Awake", "child.Awake"}));
    // The hidden child can be found while inactive, and its Awake comes inside SetActive, with no
    // frame in between.
    root->FindChild("hidden")->SetActive(true);
    EXPECT_EQ(log.back(), "hidden.Awake");
    EXPECT_EQ(w.Instantiate(Prefab{}), nullptr) << "an empty template gives nothing";
}

TEST_F(LifecycleTest, DestroyTakesChildrenAndDelayedDestroyWaits) {
    World& w = engine().world;
    Object& parent = w.Create("parent");
    Object& child = w.Create("child", &parent);
    Ref<Object> childRef(child);
    w.Destroy(&parent);
    // No frame has run yet: destroying the parent empties Refs to its children at once too.
    EXPECT_FALSE(childRef);
    game().Frame();

    Object& later = w.Create("later");
    Ref<Object> laterRef(later);
    w.Destroy(&later, 0.5f);
    // The delay is 0.5 s: after 0.4 s the Ref still holds, and after 0.2 s more, 0.6 s in all, it
    // must be empty.
    game().Seconds(0.4f);
    EXPECT_TRUE(laterRef);
    game().Seconds(0.2f);
    EXPECT_FALSE(laterRef);
}

TEST_F(LifecycleTest, RefOfReusedSlotStaysEmpty) {
    World& w = engine().world;
    Object& first = w.Create("first");
    Ref<Object> old(first);
    w.Destroy(&first);
    game().Frame();
    Object& second = w.Create("second");   // may take the freed slot
    // Must hold whether or not the slot was reused, so a Ref cannot go by the slot alone.
    EXPECT_FALSE(old);
    EXPECT_TRUE(Ref<Object>(second));
}

TEST_F(LifecycleTest, SceneLoadKeepsKeptObjectAndSecondCopyIsGoneInSameFrame) {
    int built = 0;
    auto scene = [&built](World& world) {
        // Numbers the scenery, so the log and the name tell the first load's object (scenery1)
        // from the second's (scenery2).
        ++built;
        world.Create("manager").Add<Singleton>();
        world.Create("scenery").Add<Probe>("scenery" + std::to_string(built));
    };
    engine().scenes.Register("A", scene);
    engine().scenes.Register("B", scene);
    engine().scenes.Load("A");
    game().Frame();
    ASSERT_TRUE(Singleton::instance);
    // A copy of the Ref, so a later change of instance to the second manager would show as a
    // difference.
    Ref<Singleton> first = Singleton::instance;
    engine().scenes.Load("B");
    game().Frame();
    EXPECT_EQ(engine().scenes.ActiveName(), "B");
    EXPECT_TRUE(first) << "the kept manager survives the load";
    EXPECT_EQ(Singleton::instance, first);
    int managers = 0;
    engine().world.Each<Singleton>([&](Singleton&) { ++managers; });
    EXPECT_EQ(managers, 1) << "the second copy must be gone within the frame of the load";
    EXPECT_NE(std::find(log.begin(), log.end(), "scenery1.OnDestroy"), log.end());
    EXPECT_EQ(engine().world.Find("scenery")->Get<Probe>()->name, "scenery2");
}

TEST_F(LifecycleTest, EnableAndDisableFollowActivationInTheHierarchy) {
    using Log = std::vector<std::string>;
    World& w = engine().world;
    Object& parent = w.Create("parent");
    parent.Add<Watcher>("p");
    Object& child = w.Create("child", &parent);
    child.Add<Watcher>("c");
    EXPECT_EQ(log, (Log{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));

    log.clear();
    // The child goes first, so it is already off when the parent follows and must not be told
    // again.
    child.SetActive(false);
    parent.SetActive(false);
    EXPECT_EQ(log, (Log{"c.OnDisable", "p.OnDisable"})) << "an inactive child is not disabled twice";
    log.clear();
    parent.SetActive(true);
    EXPECT_EQ(log, (Log{"p.OnEnable"})) << "the child stays off while it is inactive itself";
    log.clear();
    child.SetActive(true);
    EXPECT_EQ(log, (Log{"c.OnEnable"}));

    // Moving under an inactive object disables; moving back out enables.
    Object& hidden = w.Create("hidden");
    hidden.SetActive(false);
    log.clear();
    // The child is active itself throughout; only its place in the hierarchy changes. It ends
    // under parent again, which is why destroying parent below also ends it.
    child.SetParent(&hidden);
    child.SetParent(&parent);
    EXPECT_EQ(log, (Log{"c.OnDisable", "c.OnEnable"}));

    // Built inactive: awake and enable only once it shows; destroyed: disable before the end.
    log.clear();
    Prefab prefab{[](World& world) -> Object& {
        Object& root = world.Create("late");
        // Switched off before the component is added, so Add has no active object to awaken.
        root.SetActive(false);
        root.Add<Watcher>("l");
        return root;
    }};
    Object* late = w.Instantiate(prefab);
    EXPECT_TRUE(log.empty());
    late->SetActive(true);
    EXPECT_EQ(log, (Log{"l.Awake", "l.OnEnable"}));
    log.clear();
    w.Destroy(&parent);
    game().Frame();
    // Each object is disabled and ended before the next one's turn, the parent before its child.
    EXPECT_EQ(log, (Log{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(LifecycleTest, AsyncLoadReportsProgressThenActivates) {
    engine().scenes.Register("Next", [](World& world) { world.Create("next"); });
    auto load = engine().scenes.LoadAsync("Next");
    ASSERT_TRUE(load);
    // Below any real progress, so a first reading of 0 passes the check that progress never falls.
    float last = -1;
    int frames = 0;
    // The limit of 20 frames turns a load that never finishes into a failed check instead of an
    // endless loop.
    while (!load->isDone && frames < 20) {
        EXPECT_LE(load->progress, 0.9f);
        EXPECT_GE(load->progress, last);
        last = load->progress;
        game().Frame();
        ++frames;
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(engine().scenes.ActiveName(), "Next");
    EXPECT_EQ(engine().scenes.LoadAsync("Nowhere"), nullptr);
}


// The network phases frame the updates: in before the fixed steps and updates, out after the
// routines and tweens and before the draw. A hook that goes while its phase runs runs no more.
TEST_F(LifecycleTest, NetworkInComesBeforeTheUpdatesAndNetworkOutAfterThemBeforeTheDraw) {
    struct Fixed : Probe {
        using Probe::Probe;
        void FixedUpdate() override { gLog->push_back(name + ".FixedUpdate"); }
    };
    World& w = engine().world;
    w.Create("a").Add<Fixed>("a");
    // Gets Start out of the way, so the log of the measured step begins with the network phase.
    game().Frame();
    log.clear();
    // Declared before in1, whose callback assigns to it: locals end in reverse order, so late is
    // still there for as long as in1 is.
    FramePhaseHook late;
    // Registered first but with the higher order number, so running after in.0 proves that the
    // number decides.
    FramePhaseHook in2(engine().networkIn, 5, [this] { log.push_back("in.5"); });
    FramePhaseHook in1(engine().networkIn, 0, [this, &late] {
        log.push_back("in.0");
        late = FramePhaseHook(engine().networkIn, -1, [this] { log.push_back("late"); });   // from the next frame on
    });
    FramePhaseHook out(engine().networkOut, 0, [this] { log.push_back("out"); });
    Engine& e = engine();
    // Kept so that the wrapper can still call it and so that it can be put back; the wrapper holds
    // this test's log.
    const auto render = e.render;
    e.render = [this, render] {
        log.push_back("render");
        if (render) render();
    };
    e.Step(0.02f);
    e.render = render;
    // Guards the indexing below, which would read outside a shorter log.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "in.0");
    EXPECT_EQ(log[1], "in.5");
    EXPECT_EQ(log[2], "a.FixedUpdate");
    EXPECT_EQ(log[log.size() - 2], "out");
    EXPECT_EQ(log.back(), "render");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Update"), 1);
    // Update must stand before the last two entries, out and render: in a log of six lines its
    // index has to be below 4.
    EXPECT_LT(std::find(log.begin(), log.end(), "a.Update") - log.begin(), static_cast<long>(log.size()) - 2);
    log.clear();
    in2.Reset();
    e.Step(0.02f);
    EXPECT_EQ(log.front(), "late");
    EXPECT_EQ(std::count(log.begin(), log.end(), "in.5"), 0);
    // in1 and late remain. in1 ran again in this step and assigned late anew, which replaces the
    // old hook instead of adding a third.
    EXPECT_EQ(e.networkIn.Size(), 2u);
}

}  // namespace
}  // namespace ts
