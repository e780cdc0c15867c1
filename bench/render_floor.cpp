// The reference floor of the renderer's goals: a bare OpenGL ES 3.0 window that clears and
// swaps (--mode clear), and 500 lit cubes turning (--mode cubes), written as a reader would:
// plain SDL and GL, none of the game's code, one shader lit per pixel, and the 500 copies of one
// cube in one instanced draw, which is how GLES 3.0 is meant to draw many copies of a mesh (500
// draw calls would only add driver time on the CPU; the pixels, which bound a software
// rasteriser, are the same). --window WxH (default 540x960). Prints its launch-to-first-frame
// clock and its rate.
#include "render_bench_common.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using ts::bench::MonotonicNs;

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 m = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProj * (m * vec4(aPosition, 1.0));
    vNormal = mat3(m) * aNormal;
    vColor = iColor;
})";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
out vec4 oColor;
void main() {
    float d = max(dot(normalize(vNormal), uLightDir), 0.0);
    oColor = vec4(vColor.rgb * (vec3(0.3) + vec3(d)), vColor.a);
})";

GLuint Program() {
    auto compile = [](GLenum kind, const char* src) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(p);
    return p;
}

// A unit cube: 24 vertices (position, normal), 36 indices.
void Cube(std::vector<float>& v, std::vector<uint16_t>& idx) {
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.f, -1.f}) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            const auto base = static_cast<uint16_t>(v.size() / 6);
            const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = 0.5f * sign;
                p[u] = 0.5f * su[k];
                p[w] = 0.5f * sw[k];
                n[axis] = sign;
                v.insert(v.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
            }
            // Counter-clockwise seen from outside, GL's front faces: the corners run the other way
            // round on the faces whose normal points down their axis.
            const auto b1 = static_cast<uint16_t>(base + (sign > 0 ? 1 : 3)), b3 = static_cast<uint16_t>(base + (sign > 0 ? 3 : 1));
            idx.insert(idx.end(), {base, b1, static_cast<uint16_t>(base + 2), base, static_cast<uint16_t>(base + 2), b3});
        }
}

void Perspective(float* m, float fovY, float aspect, float n, float f) {
    const float t = 1.f / std::tan(fovY * 0.5f);
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = t / aspect;
    m[5] = t;
    m[10] = (f + n) / (n - f);
    m[11] = -1;
    m[14] = 2 * f * n / (n - f);
}

class Cubes {
public:
    void Init(float aspect) {
        std::vector<float> v;
        std::vector<uint16_t> idx;
        Cube(v, idx);
        program_ = Program();
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        instances_ = buffers[2];
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        for (GLuint i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, 80, reinterpret_cast<void*>(static_cast<uintptr_t>(i) * 16));
            glVertexAttribDivisor(2 + i, 1);
        }
        data_.resize(kCount * 20);
        glUseProgram(program_);
        float proj[16];
        Perspective(proj, 60.f * 3.14159265f / 180.f, aspect, 0.3f, 100.f);
        // The camera stands at z = -10 looking along +z: the view turns half round about y and
        // moves by 10.
        float view[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -10, 1};
        float vp[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                vp[c * 4 + r] = 0;
                for (int k = 0; k < 4; ++k) vp[c * 4 + r] += proj[k * 4 + r] * view[c * 4 + k];
            }
        glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, vp);
        glUniform3f(glGetUniformLocation(program_, "uLightDir"), 0.3f, 0.5f, -0.81f);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }

    // 20 columns x 25 rows of turning cubes across the view.
    void Draw(float t) {
        for (int i = 0; i < kCount; ++i) {
            const float x = (static_cast<float>(i % 20) - 9.5f) * 0.32f, y = (static_cast<float>(i / 20) - 12) * 0.45f;
            const float a = t + static_cast<float>(i) * 0.1f, c = std::cos(a), s = std::sin(a), k = 0.22f;
            float* m = &data_[static_cast<size_t>(i) * 20];
            const float cols[20] = {c * k, 0, -s * k, 0, 0, k, 0, 0, s * k, 0, c * k, 0, x, y, 0, 1,
                                    0.3f + 0.7f * static_cast<float>(i % 7) / 7.f, 0.5f, 0.8f, 1};
            for (int j = 0; j < 20; ++j) m[j] = cols[j];
        }
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data_.size() * sizeof(float)), data_.data(), GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, kCount);
    }

private:
    static constexpr int kCount = 500;
    GLuint program_ = 0, vao_ = 0, instances_ = 0;
    std::vector<float> data_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = ts::bench::ModeArg(argc, argv, "clear");
    const double seconds = ts::bench::SecondsArg(argc, argv);
    int width = 540, height = 960, frames = 0;   // --frames N: exit after N frames, unmeasured
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--window" && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) return 2;
        if (std::string(argv[i]) == "--frames") frames = std::atoi(argv[i + 1]);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!ctx) {
        std::fprintf(stderr, "no ES 3.0 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    Cubes cubes;
    if (mode == "cubes") cubes.Init(static_cast<float>(width) / static_cast<float>(height));
    ts::bench::FpsMeter meter(1.0, seconds);
    const int64_t t0 = MonotonicNs();
    bool first = true;
    int drawn = 0;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        glClearColor(0.1f, 0.1f, 0.15f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (mode == "cubes") cubes.Draw(static_cast<float>(MonotonicNs() - t0) * 1e-9f);
        if (first && mode == "cubes") {   // how much of the window the cubes cover, for comparing floors
            std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            size_t covered = 0;
            for (size_t i = 0; i < px.size(); i += 4) covered += px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2];
            ts::bench::Report("covered_share", static_cast<double>(covered) / static_cast<double>(px.size() / 4));
        }
        SDL_GL_SwapWindow(w);
        if (first) {
            ts::bench::ReportNs("first_frame_ns", MonotonicNs());
            first = false;
        }
        running = running && meter.Frame() && (frames <= 0 || ++drawn < frames);
    }
    ts::bench::Report("fps", meter.Fps());
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
