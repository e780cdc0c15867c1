// The in-game message window: its texts, what it hides, and where its button goes.
#include "support/services_fixture.h"

#include "services/msg_window.h"

namespace ts::test {
namespace {

class MsgWindowTest : public ServicesTest {
protected:
    // The tests take back() as the window opened last, so they count on Each visiting windows in
    // the order they were made. The pointers are good only while the windows stay open, so the
    // list is fetched again after a tap.
    std::vector<MsgWindow*> Windows() {
        std::vector<MsgWindow*> list;
        engine().world.Each<MsgWindow>([&](MsgWindow& w) { list.push_back(&w); });
        return list;
    }
    static std::string TextOf(Object& window, const char* path) {
        Object* o = window.FindChild(path);
        return o && o->Get<Text>() ? o->Get<Text>()->GetText() : "<none>";
    }
    // Taps a screen position rather than calling the object, so the window's real layout takes
    // part in the test.
    void TapAt(Object& o) { game().Tap(o.rect()->CanvasRect().Center()); }
};

// The four cases cover each pairing of title and button, shown or absent.
TEST_F(MsgWindowTest, TextsTitleAndButton) {
    Boot();
    struct Case { std::optional<std::string> title, button; int action; bool titleShown, buttonShown; };
    const Case cases[] = {
        {"Room", "Join", 47, true, true},
        {std::nullopt, "OK", 3, false, true},
        {"Notice", std::nullopt, 9, true, false},
        {std::nullopt, std::nullopt, 0, false, false},
    };
    std::vector<float> heights;
    for (const Case& c : cases) {
        GlobalHelper::ShowMessageBox("The message", c.title, c.button, c.action);
        Object& w = Windows().back()->object();
        EXPECT_EQ(w.FindChild("TitleBg")->ActiveSelf(), c.titleShown);
        EXPECT_EQ(w.FindChild("Button")->ActiveSelf(), c.buttonShown);
        if (c.title) { EXPECT_EQ(TextOf(w, "TitleBg/Title"), *c.title); }
        if (c.button) { EXPECT_EQ(TextOf(w, "Button/Text"), *c.button); }
        EXPECT_EQ(w.GetInChildren<Text>()->GetText(), "The message");   // the first active text
        // An action without a button is dropped: the third case passes 9 and must end up with 0.
        EXPECT_EQ(w.Get<MsgWindow>()->actionId, c.button ? c.action : 0);
        // The card gives back the room of what it does not show, and still holds all it shows.
        const Rect card = w.FindChild("Panel")->rect()->CanvasRect();
        // Filled in case order: 0 has title and button, 1 the button only, 2 the title only, 3
        // neither. The comparisons after the loop rely on these positions.
        heights.push_back(card.height);
        for (const char* part : {"Panel/Message", "Close", "TitleBg", "Button"}) {
            const Object* o = w.FindChild(part);
            if (!o->ActiveSelf()) continue;
            const Rect r = o->rect()->CanvasRect();
            // Both rectangles are upright, so two opposite corners inside the card mean the whole
            // part is inside.
            EXPECT_TRUE(card.Contains({r.x, r.y}) && card.Contains({r.x + r.width, r.y + r.height})) << part;
        }
        w.world().Destroy(&w);
    }
    EXPECT_TRUE(game().device().dialogs.empty());   // never the blocking native popup
    // Heights 0 and 1 differ only by the title, 1 and 3 only by the button, 2 and 3 only by the
    // title. Cases 1 and 2 are not compared, as neither part has to be the taller.
    EXPECT_GT(heights[0], heights[1]);
    EXPECT_GT(heights[1], heights[3]);
    EXPECT_GT(heights[2], heights[3]);
}

TEST_F(MsgWindowTest, TheButtonDeliversItsActionIdAndCloses) {
    Boot();
    std::vector<int> actions;
    GlobalHelper::messageActionHandler = [&](int id) { actions.push_back(id); };
    GlobalHelper::ShowMessageBox("Play again?", "Match", "Yes", 47);
    Object& w = Windows().back()->object();
    TapAt(*w.FindChild("Panel"));   // a window with a button does not close beside it
    EXPECT_EQ(Windows().size(), 1u);
    TapAt(*w.FindChild("Button"));
    // Comparing the whole list catches a doubled delivery as well as a missing one.
    EXPECT_EQ(actions, std::vector<int>{47});
    EXPECT_TRUE(Windows().empty());
}

TEST_F(MsgWindowTest, TheCloserShutsAnyWindowWithoutItsAction) {
    Boot();
    std::vector<int> actions;
    GlobalHelper::messageActionHandler = [&](int id) { actions.push_back(id); };
    GlobalHelper::ShowMessageBox("Play again?", "Match", "Yes", 47);
    GlobalHelper::ShowMessage("A notice");
    // The count is what must be open before each tap: 2, then 1. The notice opened last closes
    // first, then the window with the button. The ASSERT also keeps back() from running on an
    // empty list.
    for (int open = 2; open > 0; --open) {
        ASSERT_EQ(Windows().size(), static_cast<size_t>(open));
        Object& top = Windows().back()->object();
        const Rect card = top.FindChild("Panel")->rect()->CanvasRect();
        const Rect closer = top.FindChild("Close")->rect()->CanvasRect();
        EXPECT_TRUE(card.Contains(closer.Center())) << "the closer sits on the card";
        TapAt(*top.FindChild("Close"));
    }
    EXPECT_TRUE(Windows().empty());
    // One of the two windows carried action 47, so an empty list shows that the closer does not
    // count as pressing the button.
    EXPECT_TRUE(actions.empty());
}

TEST_F(MsgWindowTest, ATextOnlyWindowClosesOnATapAndNewWindowsGoOnTop) {
    Boot();
    GlobalHelper::ShowMessage("first");
    GlobalHelper::ShowMessage("second");
    auto list = Windows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GT(list[1]->object().Get<Canvas>()->sortOrder, list[0]->object().Get<Canvas>()->sortOrder);
    game().Tap({512, 300});
    // The old list still holds a pointer to the window that just closed, so it must be replaced
    // before use.
    list = Windows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->object().GetInChildren<Text>()->GetText(), "first");   // the top one went
    // This tap lands at another height and must close the window just the same.
    game().Tap({512, 600});
    EXPECT_TRUE(Windows().empty());
}

TEST_F(MsgWindowTest, WithoutTheTemplateThePlatformPopupIsUsed) {
    Boot();
    // Cleared only after Boot, so the game starts with its resources and just the later message
    // calls have to do without them.
    engine().resources.Clear();
    GlobalHelper::ShowMessage("Port in use");
    GlobalHelper::ShowMessageBox("Saved", "Backup", "Fine", 5);
    auto& dialogs = game().device().dialogs;
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "");
    EXPECT_EQ(dialogs[0].text, "Port in use");
    // ShowMessage passes no button text, yet the popup still gets one button, with this label.
    EXPECT_EQ(dialogs[0].buttons, std::vector<std::string>{"O.O"});
    EXPECT_EQ(dialogs[1].title, "Backup");
    EXPECT_EQ(dialogs[1].buttons, std::vector<std::string>{"Fine"});
    EXPECT_TRUE(game().device().AnswerLastDialog(0));   // closing it does nothing more
}

}  // namespace
}  // namespace ts::test
