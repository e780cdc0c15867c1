// The two UI effects: the prefab font's layout, fitting and fallbacks, and the transform tween's
// channels (the short way round, goals that add up, the exact landing).
#include "menus/vexa_prefab_font.h"
#include "menus/vexa_transform_tween.h"
#include "support/game_fixture.h"

namespace ts::test {

namespace {

// Checks two components by their numbers: a font that places one prefab per character inside a
// container, and a tween that moves, turns and scales an object over time. The font tests build a
// small character table, set a text and read back the sizes, positions and scale. The tween tests
// set goals, let game time pass and compare the transform with the expected point on the way or at
// the end. The container is replaced whenever a text is rebuilt, so it has to be looked up again
// afterwards.
class PrefabFontTest : public GameTest {
protected:
    // Makes an entry for the font's table, not a placed character. Its prefab creates a new glyph
    // at each call, with its own renderer so that the font's material can be checked on it.
    VexaPrefabFontChar& Entry(char16_t c, Vec3 size) {
        Object& o = engine().world.Create("Entry");
        auto& e = o.Add<VexaPrefabFontChar>();
        e.character = c;
        e.size = size;
        // The character and size are captured by value because the prefab runs after this function
        // has returned.
        e.templatePrefab = Prefab{[c, size](World& w) -> Object& {
            Object& made = w.Create("Glyph");
            auto& placed = made.Add<VexaPrefabFontChar>();
            placed.character = c;
            placed.size = size;
            placed.mainRenderer = &made.Add<MeshRenderer>();
            return made;
        }};
        return e;
    }
    // Layer 5 is set before any text, so the tests can see it passed on to the container and the
    // glyphs.
    VexaPrefabFont& Font(std::vector<Ref<VexaPrefabFontChar>> chars) {
        Object& o = engine().world.Create("Font");
        o.layer = 5;
        auto& font = o.Add<VexaPrefabFont>();
        font.SetChars(std::move(chars));
        return font;
    }
    // The child is dereferenced unchecked, so a text must have been built first.
    static Object& Container(VexaPrefabFont& f) { return *f.object().FindChild("VexaPrefabFonts"); }
};

TEST_F(PrefabFontTest, CharactersSitSideBySideAndTheTextIsCentred) {
    auto& font = Font({&Entry(u'A', {1, 1, 1}), &Entry(u'B', {2, 0, 0})});
    font.spacing = 0.5f;
    font.SetText("AB", false);
    EXPECT_FLOAT_EQ(font.textSize.x, 3.5f);
    EXPECT_FLOAT_EQ(font.textSize.y, 1);   // B's height 0 takes the default 1
    ASSERT_EQ(font.placedChars.size(), 2u);
    // Positions are the characters' centres: A, 1 wide, sits at 0.5, and B, 2 wide, at 1 + 0.5 + 1
    // = 2.5. The whole is 3.5 wide, so centring moves the container by -1.75.
    EXPECT_FLOAT_EQ(font.placedChars[0]->transform().LocalPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(font.placedChars[1]->transform().LocalPosition().x, 2.5f);
    EXPECT_FLOAT_EQ(Container(font).transform.LocalPosition().x, -1.75f);
    EXPECT_EQ(Container(font).layer, 5);
    EXPECT_EQ(font.placedChars[0]->object().layer, 5);

    // Right alignment moves the container by the full width, -3.5, instead of half of it.
    font.alignment = VexaPrefabFont::kRight;
    font.SetText("AB", true);
    EXPECT_FLOAT_EQ(Container(font).transform.LocalPosition().x, -3.5f);
    EXPECT_EQ(font.object().ChildCount(), 1u);   // the old container went
}

TEST_F(PrefabFontTest, AWidthLimitScalesTheTextDownInXOnly) {
    auto& font = Font({&Entry(u'A', {1, 1, 1}), &Entry(u'B', {2, 1, 1})});
    font.spacing = 0.5f;
    // The text is 3.5 wide against a limit of 2, so x shrinks to 2 / 3.5, about 0.57. The zeros
    // set no limit: y keeps its scale of 3 and z its 1.
    font.maxSize = {2, 0, 0};
    font.scale = {1, 3, 1};
    font.SetText("AB", false);
    const Vec3 s = Container(font).transform.LocalScale();
    EXPECT_FLOAT_EQ(s.x, 2 / 3.5f);
    EXPECT_FLOAT_EQ(s.y, 3);
    EXPECT_FLOAT_EQ(s.z, 1);
    // Centring uses the width after scaling: 3.5 shrinks to 2, so the container moves by -1.
    EXPECT_FLOAT_EQ(Container(font).transform.LocalPosition().x, -3.5f * s.x * 0.5f);
}

TEST_F(PrefabFontTest, UnknownCharactersUseTheFallbackOrAreSkippedWithALogLine) {
    // The table has no "?", so the space stands in for it and the width is 1 + 0.5 + 1 = 2.5.
    auto& font = Font({&Entry(u'A', {1, 1, 1}), &Entry(u' ', {0.5f, 1, 1})});
    font.material = std::make_shared<Material>();
    font.SetText("A?A", false);
    ASSERT_EQ(font.placedChars.size(), 3u);
    EXPECT_FLOAT_EQ(font.textSize.x, 2.5f);   // drawn as a space
    EXPECT_EQ(font.placedChars[0]->mainRenderer->material, font.material);

    // Capture starts after the first font is done, so the single line expected below can come from
    // the second alone. That font has no space to fall back on, so Z is dropped and the width is 1
    // + 1 = 2.
    LogCapture log;
    auto& bare = Font({&Entry(u'A', {1, 1, 1})});
    bare.SetText("AZA", false);
    EXPECT_EQ(bare.placedChars.size(), 2u);
    EXPECT_FLOAT_EQ(bare.textSize.x, 2);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "can't find char! mId Z data : AZA");
}

TEST_F(PrefabFontTest, TheTextIsRebuiltOnlyWhenItChanges) {
    auto& font = Font({&Entry(u'A', {1, 1, 1})});
    // The field is assigned directly, without SetText; the next frame notices that it differs from
    // renderedText and builds it.
    font.text = "AA";
    game().Frame();
    ASSERT_EQ(font.renderedText, "AA");
    // Serves as a witness: it stays valid while the container is kept and turns false when a
    // rebuild replaces it.
    const Ref<Object> container(&Container(font));
    game().Frames(3);
    EXPECT_TRUE(container);
    font.text.pop_back();   // "A" (a plain assignment trips a false gcc 12 warning)
    game().Frame();
    EXPECT_FALSE(container);
    EXPECT_EQ(font.placedChars.size(), 1u);
}

class TransformTweenTest : public GameTest {
protected:
    VexaTransformTween& Tween() {
        Object& o = engine().world.Create("Moved");
        auto& t = o.Add<VexaTransformTween>();
        game().Frame();   // the target is set when it starts
        return t;
    }
};

TEST_F(TransformTweenTest, ARotationTakesTheShortWayRound) {
    auto& t = Tween();
    // From 10 to 350 is a turn of 340, beyond the threshold, so the goal becomes 350 - 360 = -10.
    // The other way round, 10 becomes 370. A turn of 190 stays below it.
    EXPECT_EQ(t.UnwrapAngles({10, 0, 0}, {350, 0, 0}), Vec3(-10, 0, 0));
    EXPECT_EQ(t.UnwrapAngles({350, 0, 0}, {10, 0, 0}), Vec3(370, 0, 0));
    EXPECT_EQ(t.UnwrapAngles({10, 0, 0}, {200, 0, 0}), Vec3(200, 0, 0));   // below the threshold: as given
    // A threshold of 0 switches the unwrapping off; it does not mean that every turn is unwrapped.
    t.angleWrapThreshold = 0;
    EXPECT_EQ(t.UnwrapAngles({10, 0, 0}, {350, 0, 0}), Vec3(350, 0, 0));

    // Unwrapping has to be switched on again for the real rotation: its turn of 340 is above 250.
    t.angleWrapThreshold = 250;
    t.object().transform.SetLocalEulerAngles({0, 10, 0});
    ASSERT_TRUE(t.LocalRotateTo({0, 350, 0}, 1));
    game().Seconds(0.5f);
    const float y = t.object().transform.LocalEulerAngles().y;
    EXPECT_NEAR(y, 0, 0.5f);   // halfway through 10 -> -10, not through 180
}

TEST_F(TransformTweenTest, RepeatedGoalsAreRefusedAndNewGoalsAddTheirTime) {
    auto& t = Tween();
    ASSERT_TRUE(t.LocalMoveTo({10, 0, 0}, 1));
    EXPECT_FALSE(t.LocalMoveTo({10, 0, 0}, 1));   // the same goal while it runs
    // The refused goal added no time. The different goal below is accepted and adds its second to
    // the one still left, which makes 2.
    EXPECT_FLOAT_EQ(t.channels[VexaTransformTween::kLocalPosition].remaining, 1);
    EXPECT_TRUE(t.LocalMoveTo({20, 0, 0}, 1));
    EXPECT_FLOAT_EQ(t.channels[VexaTransformTween::kLocalPosition].remaining, 2);
    // A new object already has a scale of 1, so there is nothing to do and the call returns false.
    EXPECT_FALSE(t.ScaleTo({1, 1, 1}, 1));        // already there
}

TEST_F(TransformTweenTest, AChannelLandsOnItsGoalExactlyWhenItsTimeRunsOut) {
    auto& t = Tween();
    // The move and the scale run in separate channels with their own times, 0.5 s and 1 s, so the
    // move can finish while the scale is still under way.
    ASSERT_TRUE(t.MoveTo({6, 0, 0}, 0.5f));
    ASSERT_TRUE(t.ScaleTo({2, 2, 2}, 1));
    game().Seconds(0.25f);
    EXPECT_NEAR(t.object().transform.Position().x, 3, 0.2f);
    game().Seconds(0.3f);
    // Compared exactly, not within a tolerance: after 0.55 s in all, the move's 0.5 s have run out
    // and the position must be the goal itself.
    EXPECT_EQ(t.object().transform.Position(), Vec3(6, 0, 0));
    EXPECT_FALSE(t.channels[VexaTransformTween::kPosition].active);
    EXPECT_TRUE(t.channels[VexaTransformTween::kScale].active);
    game().Seconds(0.5f);
    EXPECT_EQ(t.object().transform.LocalScale(), Vec3(2, 2, 2));
}

}  // namespace
}  // namespace ts::test
