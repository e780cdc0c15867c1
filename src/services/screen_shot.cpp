// Capturing the camera's picture while a capture is requested.
#include "services/screen_shot.h"

#include "platform/engine/engine.h"
#include "services/global_helper.h"

namespace ts {

void ScreenShot::Update() {
    Engine& engine = Engine::Get();
    if (engine.DeveloperMode() && engine.input.KeyDown(Key::Keypad1)) GlobalHelper::screenshotRequest = 2;
    if (GlobalHelper::screenshotRequest >= 0) StartRoutine(AfterRender());
}

Routine ScreenShot::AfterRender() {
    co_await EndOfFrame();   // the frame is drawn now
    if (GlobalHelper::screenshotRequest >= 0) co_await GlobalHelper::CaptureScreenshotRoutine();
}

}  // namespace ts
