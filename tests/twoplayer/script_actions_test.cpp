// The script lines two-player sessions use: field and wait, and how a wait restarts the clock.
#include "app/script_runner.h"

#include <gtest/gtest.h>

namespace ts::test {
namespace {

// Seconds may not run backwards between two lines, yet the 0.5 after the wait at 3 is accepted,
// because the wait starts the count anew. Without that restart the third line would be refused
// like the last text in the malformed list, where 0.5 follows 1 with no wait between them.
TEST(ScriptActionsTest, WaitRestartsTheSecondsOfTheLinesAfterIt) {
    std::string error;
    const auto script = ScriptRunner::Parse("2 click A\n3 wait connected 10\n0.5 click B\n1 field PortField 40001\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->Lines().size(), 4u);
    EXPECT_EQ(script->Lines()[2].seconds, 0.5);
    EXPECT_EQ(script->Lines()[3].arg, "PortField 40001");
}

TEST(ScriptActionsTest, TheParserTakesFieldAndWaitLinesApartForTheRunner) {
    std::string error;
    // The two spaces, the blank at the end and the carriage returns are there to be trimmed. The
    // space inside "Ann Lee" has to survive, so the text is the rest of the line and not its next
    // word.
    const auto script = ScriptRunner::Parse("1 field NameField  Ann Lee \r\n2 wait match_found 12.5\r\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->Lines().size(), 2u);
    EXPECT_EQ(script->Lines()[0].name, "NameField");
    EXPECT_EQ(script->Lines()[0].text, "Ann Lee");
    EXPECT_EQ(script->Lines()[1].name, "match_found");
    EXPECT_EQ(script->Lines()[1].limit, 12.5);
}

TEST(ScriptActionsTest, ACrashLineNeedsNoArgument) {
    std::string error;
    const auto script = ScriptRunner::Parse("0 wait match_start 10\n1 crash\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->Lines().size(), 2u);
    EXPECT_EQ(script->Lines()[1].action, "crash");
    EXPECT_EQ(script->Lines()[1].seconds, 1.0);
}

TEST(ScriptActionsTest, MalformedFieldAndWaitLinesAreRefusedWithTheirLine) {
    // A wait needs a limit, and the limit must be a number above zero.
    for (const char* text : {"1 wait\n", "1 wait connected\n", "1 wait connected 0\n", "1 wait connected soon\n",
                             "1 field\n", "2 wait connected 5\n1 click A\n0.5 click B\n"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ScriptRunner::Parse(text, error));
        // rfind with position 0 can match only at the very start, so this asks for a message that
        // begins with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

}  // namespace
}  // namespace ts::test
