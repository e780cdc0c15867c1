#pragma once
// A service header that reaches up the stack into the content: the scan must name it.
#include "content/game_content.h"
#include "platform/engine/engine.h"
