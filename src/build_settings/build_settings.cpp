// The build's own settings, made once.
#include "build_settings/build_settings.h"

namespace ts {

const BuildSettings& DefaultBuildSettings() {
    static const BuildSettings settings;   // immutable: values of the build, not state
    return settings;
}

}  // namespace ts
