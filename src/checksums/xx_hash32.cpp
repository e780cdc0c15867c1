// XxHash32 is header-only so that the short layout keys hash without a call; this file keeps
// the component's place in the build and checks the header stands on its own.
#include "checksums/xx_hash32.h"
