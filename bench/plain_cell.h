#pragma once
// The reference cell of the look benchmarks: the cell as it was before it had a pad under it and
// a cap on its wall (a floating dot and a bare wall), with the same parts, contacts and roles.
#include "content/play_content.h"
#include "gameplay/block_manager.h"
#include "platform/engine/engine.h"

namespace ts::bench {

inline Object& PlainCell(World& world) {
    const PlayTuning& t = DefaultPlayTuning();
    static const auto dotMesh = meshes::Sphere(12, 8, t.dotRadius * 0.8f);
    static const auto wallMesh = meshes::Box({t.wallWidth, t.wallWidth, t.wallHeight});
    static const auto material = std::make_shared<Material>();
    Object& cell = world.Create("Cell");
    BlockManager& cellBlock = cell.Add<BlockManager>();
    cellBlock.role = BlockManager::kCell;
    Object& dot = world.Create("Dot", &cell);
    dot.transform.SetLocalPosition({0, 0, -t.dotHeight});
    auto& dr = dot.Add<MeshRenderer>();
    dr.mesh = dotMesh;
    dr.material = material;
    Collider::AddSphere(dot, t.dotRadius);
    BlockManager& dotBlock = dot.Add<BlockManager>();
    dotBlock.role = BlockManager::kDotPart;
    Object& wall = world.Create("Wall", &cell);
    Object& mesh = world.Create("WallMesh", &wall);
    mesh.transform.SetLocalPosition({0, 0, -t.wallHeight * 0.5f});
    auto& wr = mesh.Add<MeshRenderer>();
    wr.mesh = wallMesh;
    wr.material = material;
    Collider::AddBox(wall, {t.wallWidth, t.wallWidth, t.wallHeight}, {0, 0, -t.wallHeight * 0.5f});
    BlockManager& wallBlock = wall.Add<BlockManager>();
    wallBlock.role = BlockManager::kWallPart;
    for (BlockManager* b : {&cellBlock, &dotBlock, &wallBlock}) {
        b->dotPart = &dot;
        b->wallPart = &wall;
    }
    wall.SetActive(false);
    return cell;
}

}  // namespace ts::bench
