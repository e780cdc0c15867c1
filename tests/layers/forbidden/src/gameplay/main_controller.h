#pragma once
// A play header with only the includes its layer may make: the scan must pass it.
#include "services/ledger.h"
#include "twoplayer/wire/wire_keys.h"
#include <vector>
