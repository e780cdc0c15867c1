#pragma once
// Small scenes for the window tests, made directly on the engine's world.
#include "platform/engine/engine.h"

#include <memory>
#include <string>

namespace ts::test {

// A camera at (0, 0, -10) looking along +z, a light shining the same way, plain background.
Object& AddCameraAndLight(Engine& engine, Color background = {0.1f, 0.1f, 0.15f, 1});
Object& AddMesh(Engine& engine, const std::shared_ptr<Mesh>& mesh, Vec3 position, float scale, Color color,
                ShaderKind shader = ShaderKind::Lit);
Object& AddCanvas(Engine& engine);
// A UI child of `parent`, centred on the canvas at `position` (canvas units from its centre).
Object& AddRect(Engine& engine, Object& parent, Vec2 position, Vec2 size, const std::string& name = "ui");

// Where a world point at z = 0 appears in a 540 x 960 window, in picture coordinates (y down).
Vec2 WorldToPicture(Vec3 p, int width = 540, int height = 960);
// Where a canvas point appears in the picture.
Vec2 CanvasToPicture(Vec2 canvas, int width = 540, int height = 960);

}  // namespace ts::test
