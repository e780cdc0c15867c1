#pragma once
// The fonts the text tests lay out with come from the project's setup, so one that is missing is a
// fault of the machine the suite names, not a reason to leave the check out.
#include "platform/sdl/font_set.h"

#include <gtest/gtest.h>

#include <string>

namespace ts::test {

inline ::testing::AssertionResult OpenTestFonts(FontSet& fonts) {
    std::string error;
    if (fonts.Open(error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error << ": Latin text needs the Debian package fonts-dejavu-core "
                                         << "(scripts/setup.sh installs it)";
}

inline ::testing::AssertionResult HasTestCjkFont(const FontSet& fonts) {
    if (fonts.HasCjk()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no CJK font: Chinese and Japanese text need the Debian package "
                                         << "fonts-wqy-microhei (scripts/setup.sh installs it)";
}

}  // namespace ts::test
