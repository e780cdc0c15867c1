#pragma once
// A scene controller header that reaches across into the play scene: the scan must name it.
#include "gameplay/main_controller.h"
#include "services/ledger.h"
