// Static state: a StaticState enrols itself and a reset assigns its first-start values back.
#include "services/static_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ts::test {
namespace {

struct Sample {
    int count = 7;
    std::string name = "first";
};
StaticState<Sample> sample{"StaticStateTest.Sample"};

TEST(StaticState, EnrolsWhereItIsDefinedAndResetsToItsDefaults) {
    const auto owners = StaticStateRegistry::Owners();
    EXPECT_NE(std::find(owners.begin(), owners.end(), "StaticStateTest.Sample"), owners.end());
    sample.value.count = 1;
    sample.value.name = "changed";
    ResetAllStaticState();
    EXPECT_EQ(sample.value.count, 7);
    EXPECT_EQ(sample.value.name, "first");
}

TEST(StaticState, OneClassResetsAlone) {
    sample.value.count = 3;
    sample.Reset();
    EXPECT_EQ(sample.value.count, 7);
}

}  // namespace
}  // namespace ts::test
