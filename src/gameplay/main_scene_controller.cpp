// The main scene opens on its home panel.
#include "gameplay/main_scene_controller.h"

#include "gameplay/main_controller.h"

namespace ts {

void MainSceneController::Start() {
    if (MainController* main = MainController::Instance.get()) main->OpenPanel(PanelFlow::Home);
}

}  // namespace ts
