/*
 * Opens panel 0 of the current MainController on start, if one exists.
 */
#include "scenes/main_scene_controller.h"

#include "gameplay/main_controller.h"

namespace ts {

void MainSceneController::Start() {
    if (MainController* main = MainController::Instance.get()) main->OpenPanel(0);
}

}  // namespace ts
