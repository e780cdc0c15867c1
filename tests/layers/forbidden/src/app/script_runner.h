#pragma once
// The app may include everything below it.
#include "content/game_content.h"
