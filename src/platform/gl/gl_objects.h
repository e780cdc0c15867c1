#pragma once
// Owners of GL objects. Each deletes its name when it goes; Forget() drops a name without a GL
// call, for when the context that made it is already gone.
#include <GLES3/gl3.h>

#include <string>
#include <utility>

namespace ts::gl {

template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    ~Name() { Reset(); }
    Name(Name&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            Reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }
    void Forget() { id_ = 0; }

private:
    GLuint id_ = 0;
};

void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteTexture(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);
void DeleteProgram(GLuint id);
void DeleteShader(GLuint id);

using Buffer = Name<DeleteBuffer>;
using VertexArray = Name<DeleteVertexArray>;
using Texture = Name<DeleteTexture>;
using Framebuffer = Name<DeleteFramebuffer>;
using Renderbuffer = Name<DeleteRenderbuffer>;
using Program = Name<DeleteProgram>;
using Shader = Name<DeleteShader>;

Buffer MakeBuffer();
VertexArray MakeVertexArray();
Texture MakeTexture();                 // linear filtering, edges clamped
Framebuffer MakeFramebuffer();
Renderbuffer MakeRenderbuffer();

// Compiles and links a vertex and a fragment shader; an empty program and the log on failure.
Program LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& log);

// A program handed to the driver and not asked about yet, so its compiling and linking go on (in
// the browser's GPU process, or the driver's threads) while the caller does other work; asking
// how it went is what waits for it.
struct PendingProgram {
    Program program;
    Shader vertex, fragment;   // kept for their logs until it is asked about
    explicit operator bool() const { return static_cast<bool>(program); }
    void Forget() { program.Forget(); vertex.Forget(); fragment.Forget(); }
};
PendingProgram StartProgram(const char* vertexSource, const char* fragmentSource);
Program FinishProgram(PendingProgram pending, std::string& log);   // LinkProgram's result

// A buffer that grows to the largest upload it has seen and is refilled in place after that.
class StreamBuffer {
public:
    explicit StreamBuffer(GLenum target) : target_(target) {}
    void Upload(const void* data, size_t bytes);   // binds it and replaces its contents
    GLuint get() const { return buffer_.get(); }
    void Forget() { buffer_.Forget(); capacity_ = 0; }
    void Reset() { buffer_.Reset(); capacity_ = 0; }

private:
    GLenum target_;
    Buffer buffer_;
    size_t capacity_ = 0;
};

}  // namespace ts::gl
