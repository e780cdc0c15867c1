#pragma once
// The GPU copies of the engine's meshes and textures, uploaded when first drawn and again when
// their `version` changes, and let go once nothing holds the engine's object any more.
#include "platform/engine/render.h"
#include "platform/gl/gl_objects.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ts {

struct GpuMesh {
    gl::VertexArray vao;          // vertex inputs and indices; instance inputs are pointed per draw
    gl::Buffer vertices, indices;
    GLsizei indexCount = 0;
    uint32_t version = 0;
    std::weak_ptr<Mesh> owner;
    // Of the vertices as uploaded, in the mesh's space: the sphere around them all (what the
    // renderer culls by), and the one inside them all, for a mesh drawn as an occluder.
    Vec3 center{0};
    float radius = 0, innerRadius = 0;
};

class MeshCache {
public:
    const GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);   // nullptr for a mesh without triangles
    void Purge();                                            // drops copies of meshes that are gone
    void Forget();                                           // the context is gone
    void Clear() { entries_.clear(); }
    size_t Uploads() const { return uploads_; }

private:
    void Upload(const Mesh& mesh, GpuMesh& gpu);
    std::unordered_map<const Mesh*, GpuMesh> entries_;
    std::vector<float> interleaved_;
    size_t uploads_ = 0;
};

struct GpuTexture {
    gl::Texture texture;
    uint32_t version = 0;
    int width = 0, height = 0;
    bool repeat = false;
    gl::Framebuffer framebuffer;  // for a camera's target texture
    gl::Renderbuffer depth;
    std::weak_ptr<Texture> owner;
};

class TextureCache {
public:
    GLuint Get(const std::shared_ptr<Texture>& texture, bool repeat);   // 0 when it has no usable pixels
    GpuTexture* Target(const std::shared_ptr<Texture>& texture);        // a framebuffer drawing into it
    void Purge();
    void Forget();
    void Clear() { entries_.clear(); }
    size_t Uploads() const { return uploads_; }

private:
    GpuTexture& Entry(const std::shared_ptr<Texture>& texture);
    std::unordered_map<const Texture*, GpuTexture> entries_;
    size_t uploads_ = 0;
};

}  // namespace ts
