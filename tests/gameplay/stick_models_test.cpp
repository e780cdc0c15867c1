// The 34 sticks and the random entry's die: every model is its own (no two share their pieces,
// colours and proportions), and each can play the motions the scenes ask for.
#include "content/stick_models.h"
#include "support/game_fixture.h"

#include <fmt/format.h>

#include <set>

namespace ts::test {
namespace {

class StickModelsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterStickModels(engine().resources);
    }
    // What the eye can tell apart: each piece's name, colour, place and size.
    std::string Look(const std::string& path) {
        Object* model = engine().world.Instantiate(engine().resources.LoadPrefab(path));
        if (!model) return {};
        std::vector<MeshRenderer*> pieces;
        model->GetAll(pieces, true);
        std::string look;
        for (MeshRenderer* r : pieces) {
            const Vec3 p = r->transform().LocalPosition(), s = r->transform().LocalScale();
            const Color c = r->material->color;
            look += fmt::format("{}:{:.2f},{:.2f},{:.2f}@{:.2f},{:.2f},{:.2f}x{:.2f},{:.2f},{:.2f};", r->object().name, c.r, c.g, c.b,
                                p.x, p.y, p.z, s.x, s.y, s.z);
        }
        if (Animator* a = model->GetInChildren<Animator>(true)) {
            for (const char* trigger : {"Jump", "Spin", "Wave"})
                if (!a->controller || !a->controller->triggers.count(trigger)) look = "no " + std::string(trigger);
        }
        engine().world.Destroy(model);
        return look;
    }
};

TEST_F(StickModelsTest, EveryStickAndTheDieLookTheirOwnAndMoveOnCue) {
    std::set<std::string> looks;
    for (int id = 0; id < kStickModelCount; ++id) {
        const std::string look = Look(fmt::format("3rd/Stick/Stick_{}", id));
        ASSERT_FALSE(look.empty()) << id;
        ASSERT_FALSE(look.starts_with("no ")) << id << ": " << look;
        EXPECT_TRUE(looks.insert(look).second) << "stick " << id << " looks like another";
        EXPECT_EQ(Look(fmt::format("{}{:02}", kStickerModelPrefix, id)), look) << id;   // the sheet shows the same sticks
    }
    const std::string die = Look(kRandomStickModelPath);
    EXPECT_FALSE(die.starts_with("no "));
    EXPECT_TRUE(looks.insert(die).second);
    EXPECT_TRUE(Look(fmt::format("{}{:02}", kStickerModelPrefix, kStickModelCount)).empty());   // past the last: none
}

}  // namespace
}  // namespace ts::test
