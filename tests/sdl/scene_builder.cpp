/*
 * Builds minimal scenes straight in the engine's world and works out where their points land in
 * the picture. The Add functions create an object, attach its component and return a reference for
 * further changes; a rectangle needs its parent created first. The two picture functions mirror
 * the fixed camera and canvas, so moving the camera means changing the projection too.
 */
#include "scene_builder.h"

#include <cmath>

namespace ts::test {

Object& AddCameraAndLight(Engine& engine, Color background) {
    Object& cam = engine.world.Create("Main Camera");
    auto& c = cam.Add<Camera>();
    c.clearToSky = false;
    c.backgroundColor = background;
    cam.transform.SetLocalPosition({0, 0, -10});
    Object& light = engine.world.Create("Light");
    light.Add<Light>();   // forward is +z: it shines the way the camera looks
    engine.renderSettings.ambient = {0.2f, 0.2f, 0.2f, 1};
    return cam;
}

Object& AddMesh(Engine& engine, const std::shared_ptr<Mesh>& mesh, Vec3 position, float scale, Color color, ShaderKind shader) {
    Object& o = engine.world.Create("mesh");
    auto& r = o.Add<MeshRenderer>();
    r.mesh = mesh;
    // A fresh material per mesh, so colouring one object leaves the others alone.
    r.material = std::make_shared<Material>();
    r.material->color = color;
    r.material->shader = shader;
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalScale(Vec3(scale));
    return o;
}

Object& AddCanvas(Engine& engine) {
    Object& o = engine.world.Create("Canvas");
    o.Add<Canvas>();
    return o;
}

Object& AddRect(Engine& engine, Object& parent, Vec2 position, Vec2 size, const std::string& name) {
    Object& o = engine.world.Create(name, &parent);
    auto& r = o.Add<RectTransform>();
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

Vec2 WorldToPicture(Vec3 p, int width, int height) {
    // Half the visible height at z = 0: the camera stands 10 units back and the half angle is 30
    // degrees, giving about 5.77. At 540 x 960 halfW is then about 3.25.
    const float halfH = 10 * std::tan(30.f * 3.14159265f / 180.f);
    const float halfW = halfH * static_cast<float>(width) / static_cast<float>(height);
    const float x = (p.x / halfW * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (p.y / halfH * 0.5f + 0.5f) * static_cast<float>(height);
    return {x, static_cast<float>(height) - y};
}

Vec2 CanvasToPicture(Vec2 canvas, int width, int height) {
    // The width alone sets the scale for both axes; y is flipped because canvas y grows upwards
    // from the bottom edge.
    const float k = static_cast<float>(width) / kCanvasWidth;
    return {canvas.x * k, static_cast<float>(height) - canvas.y * k};
}

}  // namespace ts::test
