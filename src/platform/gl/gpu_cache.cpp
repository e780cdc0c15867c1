// Uploading the engine's meshes and textures when first drawn or changed.
#include "platform/gl/gpu_cache.h"

#include "platform/gl/gl_shaders.h"

#include <algorithm>
#include <cmath>

namespace ts {

// ---- meshes ------------------------------------------------------------------------------------

const GpuMesh* MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) return nullptr;
    // The reference, and the pointer returned from it, stay valid when the map grows, but not once
    // Purge, Forget or Clear removes the entry.
    GpuMesh& gpu = entries_[mesh.get()];
    // The key is a bare address, so the weak owner tells whether it still means the same mesh. A
    // fresh entry has an empty owner and fails the test as well; the assignment then deletes GL
    // objects left from the earlier mesh.
    if (gpu.owner.lock() != mesh) {   // new, or an address reused by another mesh
        gpu = GpuMesh{};
        gpu.owner = mesh;
    }
    // The vertex array is tested too, because a new entry's version of 0 could equal the mesh's
    // own.
    if (!gpu.vao || gpu.version != mesh->version) Upload(*mesh, gpu);
    return &gpu;
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    if (!gpu.vao) {
        gpu.vao = gl::MakeVertexArray();
        gpu.vertices = gl::MakeBuffer();
        gpu.indices = gl::MakeBuffer();
        glBindVertexArray(gpu.vao.get());
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
        // Eight floats a vertex, 32 bytes: position at 0, normal at 12, uv at 24. The loop that
        // fills interleaved_ below must keep this order.
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(gl::kPosition);
        glVertexAttribPointer(gl::kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(gl::kNormal);
        glVertexAttribPointer(gl::kNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(gl::kUv);
        glVertexAttribPointer(gl::kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        // Locations 3 to 11 advance once per instance. They are enabled here without a pointer, so
        // a draw has to set theirs first.
        for (GLuint i = gl::kClip0; i <= gl::kUvTransform; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        // The element buffer binding is stored in the vertex array. That is why a later upload
        // only binds the vertex array, and the index data still reaches the right buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
    } else {
        glBindVertexArray(gpu.vao.get());
    }
    const size_t n = mesh.vertices.size();
    // The centre is that of the bounding box, not the mean of the vertices. For x running from 0
    // to 4 it is 2, however the vertices are spread between.
    Vec3 lo = mesh.vertices[0], hi = mesh.vertices[0];
    for (const Vec3& p : mesh.vertices) lo = glm::min(lo, p), hi = glm::max(hi, p);
    gpu.center = (lo + hi) * 0.5f;
    float far2 = 0, near2 = INFINITY;
    // Squared distances are compared, leaving one square root for each radius at the end.
    for (const Vec3& p : mesh.vertices) {
        const Vec3 d = p - gpu.center;
        far2 = std::max(far2, glm::dot(d, d)), near2 = std::min(near2, glm::dot(d, d));
    }
    gpu.radius = std::sqrt(far2);
    // The faces between vertices lie a little inside them: 2 % covers a sphere of 24 segments.
    gpu.innerRadius = std::sqrt(near2) * 0.98f;
    // The scratch vector is a member, so its memory is reused from one upload to the next.
    interleaved_.resize(n * 8);
    for (size_t i = 0; i < n; ++i) {
        float* v = &interleaved_[i * 8];
        const Vec3 p = mesh.vertices[i];
        // Normals and uvs may be shorter than the vertices: the missing ones become straight up
        // and (0, 0).
        const Vec3 nrm = i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0);
        v[0] = p.x, v[1] = p.y, v[2] = p.z, v[3] = nrm.x, v[4] = nrm.y, v[5] = nrm.z, v[6] = uv.x, v[7] = uv.y;
    }
    // Indices past the vertices would read outside the buffer: such triangles are left out.
    std::vector<uint32_t> safe;
    // Points at the mesh's own indices, and a filtered copy is built only when one is out of
    // range. With 4 vertices, the indices 0 1 2 2 3 9 keep just the first triangle.
    const std::vector<uint32_t>* indices = &mesh.indices;
    for (uint32_t i : mesh.indices)
        if (i >= n) {
            for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
                if (mesh.indices[t] < n && mesh.indices[t + 1] < n && mesh.indices[t + 2] < n)
                    safe.insert(safe.end(), {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
            indices = &safe;
            break;
        }
    // Unlike the element buffer, the array buffer binding is not part of the vertex array, so it
    // has to be bound here for both paths.
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved_.size() * sizeof(float)), interleaved_.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices->size() * sizeof(uint32_t)), indices->data(), GL_STATIC_DRAW);
    // Unbinding keeps later element buffer binds from changing this mesh's vertex array.
    glBindVertexArray(0);
    // Rounds down to whole triangles: 8 indices draw 6. The count may be 0 when the filter has
    // dropped them all.
    gpu.indexCount = static_cast<GLsizei>(indices->size() / 3 * 3);
    gpu.version = mesh.version;
    ++uploads_;
}

// Erasing an entry deletes its GL names, so the context must be current.
void MeshCache::Purge() {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.owner.expired() ? entries_.erase(it) : std::next(it);
}

void MeshCache::Forget() {
    // The names are dropped before the clear, or the destructors would call GL for a context that
    // is gone.
    for (auto& [key, gpu] : entries_) {
        gpu.vao.Forget();
        gpu.vertices.Forget();
        gpu.indices.Forget();
    }
    entries_.clear();
}

// ---- textures ----------------------------------------------------------------------------------

GpuTexture& TextureCache::Entry(const std::shared_ptr<Texture>& texture) {
    // Shared by Get and Target, so a texture drawn into and then shown uses the same GL copy. The
    // owner check guards against a reused address, as for meshes.
    GpuTexture& gpu = entries_[texture.get()];
    if (gpu.owner.lock() != texture) {
        gpu = GpuTexture{};
        gpu.owner = texture;
    }
    return gpu;
}

GLuint TextureCache::Get(const std::shared_ptr<Texture>& texture, bool repeat) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return 0;
    GpuTexture& gpu = Entry(texture);
    // A texture with a framebuffer gets its content from drawing, so its pixels in memory are not
    // uploaded over it.
    const bool drawnInto = static_cast<bool>(gpu.framebuffer);
    if (!drawnInto) {
        // Widened before multiplying: 30000 by 30000 at 4 bytes is 3.6 billion, past the range of
        // an int.
        const size_t bytes = static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4;
        // With too few pixels, a copy uploaded earlier is still returned; without one the result
        // is 0.
        if (texture->Pixels().size() < bytes) return gpu.texture.get();   // nothing (valid) to show yet
        if (!gpu.texture || gpu.version != texture->version || gpu.width != texture->width || gpu.height != texture->height) {
            if (!gpu.texture) gpu.texture = gl::MakeTexture();
            glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture->pixels.data());
            gpu.version = texture->version;
            gpu.width = texture->width;
            gpu.height = texture->height;
            gpu.repeat = false;
            ++uploads_;
        }
    }
    if (gpu.repeat != repeat) {
        glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
        const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gpu.repeat = repeat;
    }
    return gpu.texture.get();
}

GpuTexture* TextureCache::Target(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return nullptr;
    GpuTexture& gpu = Entry(texture);
    // The framebuffer is kept while the size stays the same; a new size rebuilds colour, depth and
    // framebuffer together, since a framebuffer's attachments must fit each other.
    if (gpu.framebuffer && gpu.width == texture->width && gpu.height == texture->height) return &gpu;
    gpu.texture = gl::MakeTexture();
    // Acts on the bound texture, so it relies on MakeTexture leaving the new one bound. Null data
    // reserves storage with undefined content, which the camera's clear must overwrite.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu.depth = gl::MakeRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, texture->width, texture->height);
    gpu.framebuffer = gl::MakeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.texture.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth.get());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the window's framebuffer bound, so the caller binds the target itself before drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gpu.width = texture->width;
    gpu.height = texture->height;
    gpu.repeat = false;
    if (!complete) {
        // Without a framebuffer the next call tries again from the start, and Get goes back to the
        // pixels in memory.
        gpu.framebuffer.Reset();
        return nullptr;
    }
    return &gpu;
}

void TextureCache::Purge() {
    // The iterator is taken from erase or next, since erasing invalidates the current one.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.owner.expired() ? entries_.erase(it) : std::next(it);
}

void TextureCache::Forget() {
    // As for meshes, the names must be emptied before clear runs their destructors.
    for (auto& [key, gpu] : entries_) {
        gpu.texture.Forget();
        gpu.framebuffer.Forget();
        gpu.depth.Forget();
    }
    entries_.clear();
}

}  // namespace ts
