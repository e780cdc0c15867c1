// Placing and scaling a 3D model holder where its interface rectangle shows.
#include "menus/canvas_model_anchor.h"

#include "services/global_game_helper.h"

#include <cmath>

namespace ts {

const RectTransform* CanvasModelAnchor::Frame() const {
    for (const Object* p = object().Parent(); p; p = p->Parent())
        if (p->rect()) return p->rect();
    return nullptr;
}

void CanvasModelAnchor::Update() { Place(); }

void CanvasModelAnchor::Place() {
    const RectTransform* frame = Frame();
    const Camera* camera = GlobalGameHelper::MainCamera();
    if (!frame || !camera) return;
    Object* parent = object().Parent();
    const Vec3 parentScale = parent->transform.LossyScale();
    const Rect r = frame->CanvasRect();
    if (parentScale.x == 0 || parentScale.y == 0 || parentScale.z == 0 || r.height <= 0) {
        transform().SetLocalScale({0, 0, 0});   // the rectangle is scaled away: so is its model
        return;
    }
    const Screen& screen = E().screen;
    const float canvasHeight = screen.CanvasHeight();
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(std::max(screen.height, 1));
    const float tanHalf = std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.f);
    const Transform& eye = camera->transform();
    // The feet: a canvas point turned into a point `distance` in front of the camera.
    const float nx = (r.x + r.width * 0.5f) / kCanvasWidth * 2 - 1;
    const float ny = (r.y + r.height * footShare) / canvasHeight * 2 - 1;
    const Vec3 at = eye.Position() + distance * (eye.Forward() + nx * tanHalf * aspect * eye.Right() + ny * tanHalf * eye.Up());
    const float unitsPerCanvas = 2 * distance * tanHalf / canvasHeight;
    const float worldScale = r.height * fill * unitsPerCanvas / modelHeight;
    transform().SetPosition(at);
    transform().SetRotation(eye.Rotation() * EulerToQuat({0, yawDegrees, 0}));
    transform().SetLocalScale(Vec3(worldScale) / parentScale);
}

}  // namespace ts
