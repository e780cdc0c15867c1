// Owners of GL object names.
#include "platform/gl/gl_objects.h"

#include <vector>

namespace ts::gl {

// Makes and deletes GL objects, builds shader programs and streams changing data into a buffer. A
// program is built in two halves: StartProgram issues the compiles and the link without asking how
// they went, and FinishProgram asks. Several programs can thus be started before the first result
// is waited for, while LinkProgram runs both halves in a row.
void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
void DeleteProgram(GLuint id) { glDeleteProgram(id); }
void DeleteShader(GLuint id) { glDeleteShader(id); }

Buffer MakeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}

VertexArray MakeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}

Texture MakeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    // The new texture stays bound to the active unit, replacing what was bound there.
    glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete; linear filtering needs level 0 alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return Texture(id);
}

Framebuffer MakeFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}

Renderbuffer MakeRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}

namespace {

// The compile status is not queried here, since asking can make the thread wait for the driver.
Shader Compile(GLenum kind, const char* source) {
    Shader s(glCreateShader(kind));
    glShaderSource(s.get(), 1, &source, nullptr);
    glCompileShader(s.get());
    return s;
}

// The log of a shader that did not compile; nothing when it did.
void AddCompileLog(const Shader& s, std::string& log) {
    GLint ok = 0;
    glGetShaderiv(s.get(), GL_COMPILE_STATUS, &ok);
    if (ok) return;
    GLint length = 0;
    glGetShaderiv(s.get(), GL_INFO_LOG_LENGTH, &length);
    // The length includes the closing zero. With no log it can be 0, and the one zeroed char then
    // makes text an empty string.
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
    glGetShaderInfoLog(s.get(), length, nullptr, text.data());
    log += text.data();
}

}  // namespace

PendingProgram StartProgram(const char* vertexSource, const char* fragmentSource) {
    PendingProgram p{Program(glCreateProgram()), Compile(GL_VERTEX_SHADER, vertexSource), Compile(GL_FRAGMENT_SHADER, fragmentSource)};
    glAttachShader(p.program.get(), p.vertex.get());
    glAttachShader(p.program.get(), p.fragment.get());
    // Linking a shader that failed to compile fails as well, so the link status alone tells
    // FinishProgram whether all went well.
    glLinkProgram(p.program.get());
    return p;
}

Program FinishProgram(PendingProgram pending, std::string& log) {
    GLint ok = 0;
    glGetProgramiv(pending.program.get(), GL_LINK_STATUS, &ok);
    if (ok) return std::move(pending.program);   // the shaders go with the program once it is deleted
    // The log is appended to and may already hold text, so its growth, not its being non-empty,
    // shows that a shader had something to report.
    const size_t before = log.size();
    AddCompileLog(pending.vertex, log);
    AddCompileLog(pending.fragment, log);
    if (log.size() == before) {   // both compiled: the link itself failed
        GLint length = 0;
        glGetProgramiv(pending.program.get(), GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(pending.program.get(), length, nullptr, text.data());
        log += text.data();
    }
    return {};
}

Program LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& log) {
    return FinishProgram(StartProgram(vertexSource, fragmentSource), log);
}

// Leaves the buffer bound to target_, which callers need when they set attribute pointers next.
// Growth adds half again: 100 bytes over a smaller capacity make it 150, a following 140 fits, and
// 160 makes it 240.
void StreamBuffer::Upload(const void* data, size_t bytes) {
    if (!buffer_) buffer_ = MakeBuffer();
    glBindBuffer(target_, buffer_.get());
    // A fresh store every time (orphaning), so a draw still reading the old contents never waits.
    if (bytes > capacity_) capacity_ = bytes + bytes / 2;
    glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    // The store past these bytes stays undefined, so a draw must take its count from the data and
    // not from the capacity.
    if (bytes > 0) glBufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace ts::gl
