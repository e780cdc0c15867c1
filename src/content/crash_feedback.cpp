// The crash's bursts, shake and flash.
#include "content/crash_feedback.h"

#include "gameplay/play_control.h"
#include "gameplay/player_controller.h"
#include "services/view_settings.h"

namespace ts {
namespace {

constexpr int kFlashCanvasOrder = 5;   // over the 3D view, under the play's panels
constexpr float kShakeFrequency = 22;  // noise samples a second: a rattle, not a sway

Color BodyColour(const Object& stick) {
    const auto* renderer = stick.GetInChildren<MeshRenderer>(true);
    return renderer && renderer->material ? renderer->material->color : Color::White();
}

}  // namespace

// The explosion is placed after it is made, so the bursts wait for this first frame: played on
// creation they would leave from the ball's centre, inside the ball.
void CrashFeedback::Start() {
    Colour();
    PlayerController* play = PlayerController::Instance.get();
    if (play && play->worldBall) {   // the bursts lean away from the ground
        const Vec3 up = object().transform.Position() - play->worldBall->transform.Position();
        if (glm::dot(up, up) > 1e-6f) object().transform.SetRotation(LookRotation(glm::normalize(up)));
    }
    if (wallBits) wallBits->Play();
    if (stickBits) stickBits->Play();
    const bool reduced = ViewSettings::ReducedMotion(Prefs());
    Flash(reduced);
    if (!reduced && play && play->sceneCamera) StartRoutine(Shake(Ref<Object>(&play->sceneCamera->object())));
}

void CrashFeedback::Colour() {
    const palette::PlayPalette& colours = palette::PlayColours(ViewSettings::HighContrast(Prefs()));
    const Color wall = look::Rgba(look::LookOf(colours, PlayControl::currentWorld).wall);
    if (wallBits) {
        wallBits->startColor = wall;
        wallBits->endColor = wall.WithAlpha(0);
    }
    PlayerController* play = PlayerController::Instance.get();
    if (stickBits && play && play->stick) {
        const Color body = BodyColour(*play->stick);
        stickBits->startColor = body.WithAlpha(1);
        stickBits->endColor = body.WithAlpha(0);
    }
}

void CrashFeedback::Flash(bool reduced) {
    Object* overlay = object().world().Find(kCrashFlashName);
    Image* image = overlay ? overlay->GetInChildren<Image>(true) : nullptr;
    if (!image) return;
    Tweens& tweens = E().tweens;
    tweens.Kill(image->object(), false);
    image->object().transform.SetLocalScale({1, 1, 1});
    image->color = image->color.WithAlpha(reduced ? reducedFlashAlpha : flashAlpha);
    Ref<Object> shown(&image->object());
    tweens.Fade(*image, 0, flashSeconds).SetEase(Ease::OutQuad).OnComplete([shown] {
        if (shown) shown->transform.SetLocalScale({0, 0, 0});   // out of the draw list until the next crash
    });
}

// The camera's rest is its place on the rig; a shake cut short (the explosion destroyed, the
// scene left) still puts it back, through the guard's destructor.
Routine CrashFeedback::Shake(Ref<Object> camera) {
    struct Rest {
        Ref<Object> camera;
        Vec3 at;
        ~Rest() { if (camera) camera->transform.SetLocalPosition(at); }
    } rest{camera, camera->transform.LocalPosition()};
    for (float t = 0; t < shakeSeconds && camera; t += GameTime().Delta()) {
        const float fade = 1 - t / shakeSeconds;
        const float s = t * kShakeFrequency;
        const Vec3 offset{Random::Perlin(s, 0.5f) - 0.5f, Random::Perlin(0.5f, s) - 0.5f, 0};
        camera->transform.SetLocalPosition(rest.at + offset * (2 * shakeAmplitude * fade * fade));
        co_await NextFrame();
    }
}

Object& BuildCrashFlash(World& world) {
    Object& root = world.Create(kCrashFlashName);
    root.Add<RectTransform>().Stretch();
    root.Add<Canvas>().sortOrder = kFlashCanvasOrder;
    Object& fill = world.Create("Fill", &root);
    fill.Add<RectTransform>().Stretch();
    Image& image = fill.Add<Image>();
    image.color = look::Rgba(palette::kStandard.flash).WithAlpha(0);
    image.raycastTarget = false;
    fill.transform.SetLocalScale({0, 0, 0});
    return root;
}

}  // namespace ts
