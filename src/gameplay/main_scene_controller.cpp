// The main scene opens on its home panel, or on the attempt a level pick asked for.
#include "gameplay/main_scene_controller.h"

#include "gameplay/main_controller.h"
#include "services/play_request.h"

namespace ts {

void MainSceneController::Start() {
    if (MainController* main = MainController::Instance.get()) main->OpenPanel(PanelFlow::Home);
    if (PlayRequest::Take()) StartRoutine(PlayOnArrival());
}

// A frame later: every controller of the scene has started, the play's included.
Routine MainSceneController::PlayOnArrival() {
    co_await NextFrame();
    if (MainController* main = MainController::Instance.get()) main->PlayOnArrival();
}

}  // namespace ts
