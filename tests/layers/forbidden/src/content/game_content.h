#pragma once
// The top of the game: it may include every game layer.
#include "gameplay/main_controller.h"
#include "scenes/picker.h"
