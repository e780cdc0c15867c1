#pragma once
// libxxhash is the independent reference the XXH32 checks compare with (configure warns when it
// is missing). Without it each of those checks reports as skipped with this reason, never silently gone.
namespace ts::test {

inline constexpr const char* kNoLibxxhash =
    "libxxhash was not found at configure time (Debian package libxxhash-dev; scripts/setup.sh installs it): "
    "no independent XXH32 to compare with";

}  // namespace ts::test
