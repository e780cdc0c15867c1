// Drawing the game's flat icons and interface shapes into textures on first use.
#include "content/sprites.h"

#include "platform/engine/render.h"
#include "platform/engine/resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

namespace ts {

namespace {

// Paints icons from signed distance functions, in which min joins shapes, max intersects them, abs
// turns a shape into its outline and subtracting a number grows it. IconCanvas turns distances
// into pixel coverage and blends colours, and Painters maps each icon name to the function that
// draws it. RegisterSprites wraps those functions in textures that have a size but no pixels until
// their paint callback runs, while DrawIcon draws at once. Painters must outlive the registered
// textures' callbacks, because they refer to its entries.
constexpr float kPi = 3.14159265358979f;

// ---- Distances (unit square -1..1, y up; negative inside) --------------------------------------

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// w is half the stroke's thickness: r 0.64 with w 0.06 covers radii 0.58 to 0.70.
float Ring(Vec2 p, Vec2 c, float r, float w) { return std::abs(glm::length(p - c) - r) - w; }

// half is the full half-size with the rounded corners included, so a radius equal to the shorter
// half-size gives a pill.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
    // Shrinks the box by the radius, and the last subtraction grows it back with round corners.
    // For half (0.5, 0.38) and radius 0.1, a point 0.5 to the right of the centre gives q.x 0.1
    // and a distance of 0.
    const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float w) {
    const Vec2 pa = p - a, ba = b - a;
    // Position of the nearest point along the line, clamped to the ends, which makes them round. a
    // and b must differ, or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - w;
}

float Polygon(Vec2 p, std::initializer_list<Vec2> points) {
    const Vec2* v = points.begin();
    const size_t n = points.size();
    // Squared distances are compared throughout, so a single square root at the end is enough.
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    // j trails i by one and starts at the last point, so the closing edge is covered too.
    // Neighbouring points must differ, because the edge length is a divisor.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
        d = std::min(d, glm::dot(b, b));
        // Tests whether a horizontal ray from p crosses this edge. The half-open comparison counts
        // a corner shared by two edges consistently.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // Each crossing flips the sign, so an odd number means inside. Points may be listed
        // clockwise or counter-clockwise, and the icons below use both.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A stroke along a circle from angle a0 to a1 (degrees, counter-clockwise), with round ends.
float Arc(Vec2 p, Vec2 c, float r, float w, float a0, float a1) {
    const Vec2 q = p - c;
    float a = std::atan2(q.y, q.x) * 180.f / kPi;
    while (a < a0) a += 360;
    if (a <= a1) return std::abs(glm::length(q) - r) - w;
    auto end = [&](float deg) { return c + r * Vec2(std::cos(deg * kPi / 180), std::sin(deg * kPi / 180)); };
    return std::min(glm::length(p - end(a0)), glm::length(p - end(a1))) - w;
}

// ---- Painting ----------------------------------------------------------------------------------

// Premultiplied RGBA floats; coverage from the distance gives one pixel of anti-aliasing.
class IconCanvas {
public:
    // Starts fully transparent: four floats per pixel, row after row.
    IconCanvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height * 4, 0.f) {}

    // Lays the colour over what is there, so later calls cover earlier ones. The distance is
    // evaluated at every pixel of the canvas.
    template <class F> void Paint(F distance, Color c) {
        Each(distance, [&](float* px, float cov) {
            // Colour and alpha are both weighted by coverage, so a half-covered white pixel on an
            // empty canvas stores 0.5 in all four channels.
            const float a = cov * c.a;
            px[0] = c.r * a + px[0] * (1 - a);
            px[1] = c.g * a + px[1] * (1 - a);
            px[2] = c.b * a + px[2] * (1 - a);
            px[3] = a + px[3] * (1 - a);
        });
    }
    template <class F> void Erase(F distance) {
        Each(distance, [&](float* px, float cov) {
            // Colour shrinks along with alpha, which keeps the pixel premultiplied. A full erase
            // leaves a transparent hole that a later Paint can fill.
            for (int k = 0; k < 4; ++k) px[k] *= 1 - cov;
        });
    }

    std::shared_ptr<Texture> ToTexture() const {
        auto t = std::make_shared<Texture>();
        t->width = w_;
        t->height = h_;
        t->pixels.resize(px_.size());
        for (size_t i = 0; i < px_.size(); i += 4) {
            // The texture gets straight alpha, so colour is divided by alpha again. Where alpha is
            // 0 the colour becomes black instead of dividing by zero.
            const float a = px_[i + 3];
            for (int k = 0; k < 3; ++k)
                t->pixels[i + k] = static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? px_[i + k] / a : 0.f, 0.f, 1.f) * 255));
            t->pixels[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
        }
        return t;
    }

    // Distances in units of the canvas's shorter side (-1..1 across it).
    Vec2 Point(int x, int y) const {
        // The half pixel samples pixel centres: on a 96-pixel canvas, x = 0 gives (0.5 - 48) / 48,
        // about -0.99. Row 0 has the lowest y, so rows run from the bottom of the shape upwards.
        const float s = static_cast<float>(std::min(w_, h_)) * 0.5f;
        return {(static_cast<float>(x) + 0.5f - w_ * 0.5f) / s, (static_cast<float>(y) + 0.5f - h_ * 0.5f) / s};
    }
    float PixelSize() const { return 2.f / static_cast<float>(std::min(w_, h_)); }

private:
    template <class F, class Op> void Each(F distance, Op op) {
        const float aa = PixelSize();
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Coverage is 0.5 on the edge, 1 from half a pixel inside and 0 from half a pixel
                // outside. Shapes therefore have to return distances in canvas units, or their
                // edges turn blurry or hard.
                const float cov = std::clamp(0.5f - distance(Point(x, y)) / aa, 0.f, 1.f);
                if (cov > 0) op(&px_[(static_cast<size_t>(y) * w_ + x) * 4], cov);
            }
    }
    int w_, h_;
    std::vector<float> px_;
};

constexpr Color kWhite = Color::White();
constexpr Color kGold{1.f, 0.79f, 0.22f, 1};
constexpr Color kGoldDark{0.86f, 0.58f, 0.08f, 1};
constexpr Color kGoldInk{0.55f, 0.36f, 0.04f, 1};

// Two beamed notes, the music icons' shape.
float MusicNotes(Vec2 p) {
    return std::min({Circle(p, {-0.36f, -0.46f}, 0.2f), Circle(p, {0.4f, -0.32f}, 0.2f),
                     Segment(p, {-0.18f, -0.46f}, {-0.18f, 0.52f}, 0.06f),
                     Segment(p, {0.58f, -0.32f}, {0.58f, 0.66f}, 0.06f),
                     Segment(p, {-0.18f, 0.52f}, {0.58f, 0.66f}, 0.1f)});
}

float Speaker(Vec2 p) {
    return std::min(Box(p, {-0.5f, 0}, {0.17f, 0.2f}, 0.04f),
                    Polygon(p, {{-0.4f, 0.2f}, {0.02f, 0.56f}, {0.02f, -0.56f}, {-0.4f, -0.2f}}));
}

float Person(Vec2 p, Vec2 at, float s) {
    // Works in the figure's own coordinates; the result is multiplied by s at the end, so that the
    // edge softness does not change with the size.
    const Vec2 q = (p - at) / s;
    const float head = Circle(q, {0, 0.4f}, 0.26f);
    // max cuts the rounded body off flat at -0.68, just above the box's lower edge at -0.72.
    const float body = std::max(Box(q, {0, -0.38f}, {0.46f, 0.34f}, 0.3f), -q.y - 0.68f);
    return std::min(head, body) * s;
}

// A cloud: three puffs on a rounded base.
float Cloud(Vec2 p) {
    return std::min({Circle(p, {-0.4f, -0.06f}, 0.3f), Circle(p, {0.04f, 0.14f}, 0.42f), Circle(p, {0.44f, -0.1f}, 0.27f),
                     Box(p, {0.02f, -0.22f}, {0.68f, 0.16f}, 0.16f)});
}

void DrawCoin(IconCanvas& c) {
    c.Paint([](Vec2 p) { return Circle(p, {0, 0}, 0.82f); }, kGold);
    c.Paint([](Vec2 p) { return Ring(p, {0, 0}, 0.64f, 0.06f); }, kGoldDark);
}

// Two triangles and a bar, "to the next one", scaled about the centre and moved by `at`.
void DrawSkipSign(IconCanvas& c, float scale, Vec2 at) {
    // Captures by value, and returns the distance scaled back to canvas units as Person does. The
    // 0.03 is taken off before scaling, so the rounding shrinks with the sign.
    c.Paint([=](Vec2 p) {
        const Vec2 q = (p - at) / scale;
        const float signs = std::min({Polygon(q, {{-0.78f, 0.5f}, {-0.78f, -0.5f}, {0.02f, 0}}),
                                      Polygon(q, {{-0.04f, 0.5f}, {-0.04f, -0.5f}, {0.76f, 0}}), Box(q, {0.8f, 0}, {0.03f, 0.47f}, 0)});
        return (signs - 0.03f) * scale;
    }, kWhite);
}

// Each icon paints itself on the canvas.
const std::map<std::string, std::function<void(IconCanvas&)>>& Painters() {
    // Built on the first call and kept until the program ends. Map entries do not move, so
    // references to a painter stay valid.
    static const std::map<std::string, std::function<void(IconCanvas&)>> painters = {
        // The hint button: "skip to the next level", never a lone play triangle. With hints in
        // stock the sign alone; with none, smaller and with a plus, since a press offers more.
        {"SpeedNormal", [](IconCanvas& c) {
             DrawSkipSign(c, 0.66f, {-0.2f, 0.16f});
             // Clears room for the plus: its arms reach 0.26 + 0.085 = 0.345 from the centre,
             // which leaves a gap of about 0.055 inside the 0.4 circle.
             c.Erase([](Vec2 p) { return Circle(p, {0.56f, -0.52f}, 0.4f); });
             c.Paint([](Vec2 p) {
                 return std::min(Segment(p, {0.3f, -0.52f}, {0.82f, -0.52f}, 0.085f), Segment(p, {0.56f, -0.78f}, {0.56f, -0.26f}, 0.085f));
             }, kWhite);
         }},
        {"SpeedFast", [](IconCanvas& c) { DrawSkipSign(c, 1, {0, 0}); }},
        {"Btn_Play", [](IconCanvas& c) {
             c.Paint([](Vec2 p) { return Polygon(p, {{-0.34f, 0.6f}, {-0.34f, -0.6f}, {0.62f, 0}}) - 0.05f; }, kWhite);
         }},
        {"Btn_WatchAd0", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Box(p, {-0.14f, 0}, {0.56f, 0.42f}, 0.12f),
                                 Polygon(p, {{0.44f, 0.02f}, {0.86f, 0.36f}, {0.86f, -0.36f}, {0.44f, -0.02f}}));
             }, kWhite);
             // A cut-out rather than a darker colour, so the background shows through the play
             // triangle.
             c.Erase([](Vec2 p) { return Polygon(p, {{-0.34f, 0.22f}, {-0.34f, -0.22f}, {0.06f, 0}}) - 0.02f; });
         }},
        {"Btn_CoinContinue", [](IconCanvas& c) {
             DrawCoin(c);
             c.Paint([](Vec2 p) { return Polygon(p, {{-0.18f, 0.32f}, {-0.18f, -0.32f}, {0.34f, 0}}) - 0.03f; }, kGoldInk);
         }},
        {"Coin", [](IconCanvas& c) {
             DrawCoin(c);
             c.Paint([](Vec2 p) { return Box(p, {0, 0}, {0.09f, 0.32f}, 0.09f); }, kGoldInk);
         }},
        {"Btn_SoundOn", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min({Speaker(p), Arc(p, {0.02f, 0}, 0.34f, 0.065f, -48, 48),
                                  Arc(p, {0.02f, 0}, 0.62f, 0.065f, -48, 48)});
             }, kWhite);
         }},
        {"Btn_SoundOff", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min({Speaker(p), Segment(p, {0.3f, 0.24f}, {0.76f, -0.24f}, 0.075f),
                                  Segment(p, {0.3f, -0.24f}, {0.76f, 0.24f}, 0.075f)});
             }, kWhite);
         }},
        {"Btn_ToggleOn", [](IconCanvas& c) {   // a switch thrown to the right
             c.Paint([](Vec2 p) { return Box(p, {0, 0}, {0.78f, 0.4f}, 0.4f); }, kWhite);
             // The knob is a hole in the filled pill, so its state reads from shape alone and the
             // icon can be tinted in one colour.
             c.Erase([](Vec2 p) { return Circle(p, {0.38f, 0}, 0.28f); });
         }},
        {"Btn_ToggleOff", [](IconCanvas& c) {  // and to the left, hollow
             c.Paint([](Vec2 p) {
                 // abs keeps only a band 0.06 to either side of the pill's edge, and min adds the
                 // solid knob.
                 return std::min(std::abs(Box(p, {0, 0}, {0.78f, 0.4f}, 0.4f)) - 0.06f, Circle(p, {-0.38f, 0}, 0.24f));
             }, kWhite);
         }},
        {"Btn_Music", [](IconCanvas& c) {
             c.Paint(MusicNotes, kWhite);
         }},
        {"Btn_MusicOff", [](IconCanvas& c) {
             c.Paint(MusicNotes, kWhite);
             // The cut is wider than the stroke drawn next, 0.16 against 0.07, so a clear margin
             // of 0.09 separates the slash from the notes. Painting the slash first would erase
             // it.
             c.Erase([](Vec2 p) { return Segment(p, {-0.8f, 0.8f}, {0.8f, -0.8f}, 0.16f); });
             c.Paint([](Vec2 p) { return Segment(p, {-0.76f, 0.76f}, {0.76f, -0.76f}, 0.07f); }, kWhite);
         }},
        {"Btn_Arcade", [](IconCanvas& c) {
             c.Paint([](Vec2 p) { return std::min(Ring(p, {-0.34f, 0}, 0.3f, 0.08f), Ring(p, {0.34f, 0}, 0.3f, 0.08f)); }, kWhite);
         }},
        {"Btn_Done", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Segment(p, {-0.56f, 0.02f}, {-0.16f, -0.4f}, 0.11f),
                                 Segment(p, {-0.16f, -0.4f}, {0.6f, 0.46f}, 0.11f));
             }, kWhite);
         }},
        {"Btn_Lock", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 // The half-circle ends at y 0.16 and the two legs carry it down to -0.05, below
                 // the body's top at 0.12, so no gap shows between shackle and body.
                 return std::min({Box(p, {0, -0.26f}, {0.5f, 0.38f}, 0.1f), Arc(p, {0, 0.16f}, 0.29f, 0.085f, 0, 180),
                                  Segment(p, {-0.29f, 0.16f}, {-0.29f, -0.05f}, 0.085f),
                                  Segment(p, {0.29f, 0.16f}, {0.29f, -0.05f}, 0.085f)});
             }, kWhite);
             c.Erase([](Vec2 p) { return std::min(Circle(p, {0, -0.2f}, 0.1f), Segment(p, {0, -0.2f}, {0, -0.42f}, 0.05f)); });
         }},
        {"Btn_BackUp", [](IconCanvas& c) {
             c.Paint(Cloud, kWhite);
             c.Erase([](Vec2 p) {
                 return std::min(Segment(p, {0, -0.34f}, {0, 0.06f}, 0.075f),
                                 Polygon(p, {{-0.24f, 0.02f}, {0.24f, 0.02f}, {0, 0.3f}}));
             });
         }},
        {"Btn_Restore", [](IconCanvas& c) {
             c.Paint(Cloud, kWhite);
             c.Erase([](Vec2 p) {
                 return std::min(Segment(p, {0, 0.26f}, {0, -0.12f}, 0.075f),
                                 Polygon(p, {{-0.24f, -0.08f}, {0.24f, -0.08f}, {0, -0.36f}}));
             });
         }},
        {"Btn_Home", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Polygon(p, {{0, 0.72f}, {0.78f, 0.04f}, {-0.78f, 0.04f}}) - 0.03f,
                                 Box(p, {0, -0.32f}, {0.5f, 0.4f}, 0.05f));
             }, kWhite);
             c.Erase([](Vec2 p) { return Box(p, {0, -0.46f}, {0.14f, 0.27f}, 0.04f); });
         }},
        {"Btn_Restart", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Arc(p, {0, 0}, 0.52f, 0.1f, -220, 40),
                                 Polygon(p, {{0.18f, 0.5f}, {0.62f, 0.06f}, {0.7f, 0.62f}}) - 0.02f);
             }, kWhite);
         }},
        {"Btn_Back", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min({Segment(p, {-0.55f, 0}, {0.6f, 0}, 0.1f), Segment(p, {-0.55f, 0}, {-0.1f, 0.46f}, 0.1f),
                                  Segment(p, {-0.55f, 0}, {-0.1f, -0.46f}, 0.1f)});
             }, kWhite);
         }},
        {"Btn_Close", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Segment(p, {-0.5f, -0.5f}, {0.5f, 0.5f}, 0.11f), Segment(p, {-0.5f, 0.5f}, {0.5f, -0.5f}, 0.11f));
             }, kWhite);
         }},
        {"Btn_Plus", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Segment(p, {-0.55f, 0}, {0.55f, 0}, 0.11f), Segment(p, {0, -0.55f}, {0, 0.55f}, 0.11f));
             }, kWhite);
         }},
        {"Btn_Levels", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 // Starts far outside any tile, then takes the nearest of the four.
                 float d = 1e9f;
                 for (float x : {-0.3f, 0.3f})
                     for (float y : {-0.3f, 0.3f}) d = std::min(d, Box(p, {x, y}, {0.22f, 0.22f}, 0.08f));
                 return d;
             }, kWhite);
         }},
        {"Btn_Sticks", [](IconCanvas& c) { c.Paint([](Vec2 p) { return Person(p, {0, 0.04f}, 1); }, kWhite); }},
        {"Btn_TwoPlayers", [](IconCanvas& c) {
             c.Paint([](Vec2 p) { return Person(p, {-0.36f, 0.02f}, 0.72f); }, kWhite);
             // Erases the front figure grown by 0.08 before painting it, which leaves a thin gap
             // where it overlaps the one behind.
             c.Erase([](Vec2 p) { return Person(p, {0.36f, -0.06f}, 0.72f) - 0.08f; });
             c.Paint([](Vec2 p) { return Person(p, {0.36f, -0.06f}, 0.72f); }, kWhite);
         }},
        {"Btn_Store", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min(Box(p, {0, -0.2f}, {0.56f, 0.44f}, 0.1f), Arc(p, {0, 0.26f}, 0.27f, 0.07f, 0, 180));
             }, kWhite);
         }},
        {"Btn_Share", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min({Circle(p, {0.44f, 0.5f}, 0.19f), Circle(p, {-0.44f, 0}, 0.19f), Circle(p, {0.44f, -0.5f}, 0.19f),
                                  Segment(p, {-0.44f, 0}, {0.44f, 0.5f}, 0.06f), Segment(p, {-0.44f, 0}, {0.44f, -0.5f}, 0.06f)});
             }, kWhite);
         }},
        {"Btn_Leaderboard", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min({Box(p, {-0.52f, -0.36f}, {0.19f, 0.3f}, 0.04f), Box(p, {0, -0.16f}, {0.19f, 0.5f}, 0.04f),
                                  Box(p, {0.52f, -0.46f}, {0.19f, 0.2f}, 0.04f)});
             }, kWhite);
         }},
        {"Btn_Language", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 // Squashes the ellipse with half-axes 0.34 and 0.72 into a unit circle.
                 const Vec2 e = p / Vec2(0.34f, 0.72f);
                 // Multiplying by 0.34 restores canvas units exactly along the x axis only.
                 // Towards the top and bottom the distance is underestimated, so the line gets
                 // thicker there.
                 const float meridian = std::abs(glm::length(e) - 1.f) * 0.34f - 0.055f;
                 return std::min({Ring(p, {0, 0}, 0.72f, 0.07f), meridian, Segment(p, {-0.72f, 0}, {0.72f, 0}, 0.05f),
                                  Segment(p, {-0.6f, 0.38f}, {0.6f, 0.38f}, 0.045f), Segment(p, {-0.6f, -0.38f}, {0.6f, -0.38f}, 0.045f)});
             }, kWhite);
         }},
        {"Btn_Settings", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 const float a = std::atan2(p.y, p.x);
                 // The cosine peaks eight times a turn. Gain and clamping flatten peaks and
                 // valleys into teeth, and the result runs from 0 to 1, so the rim's radius goes
                 // from 0.54 to 0.70.
                 const float tooth = std::clamp(std::cos(a * 8.f) * 2.2f, -1.f, 1.f) * 0.5f + 0.5f;
                 return glm::length(p) - (0.54f + 0.16f * tooth);
             }, kWhite);
             c.Erase([](Vec2 p) { return Circle(p, {0, 0}, 0.22f); });
         }},
        {"Btn_Info", [](IconCanvas& c) {
             c.Paint([](Vec2 p) { return Circle(p, {0, 0}, 0.8f); }, kWhite);
             c.Erase([](Vec2 p) { return std::min(Circle(p, {0, 0.38f}, 0.11f), Box(p, {0, -0.18f}, {0.09f, 0.32f}, 0.04f)); });
         }},
        {"Btn_Hint", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 return std::min({Circle(p, {0, 0.2f}, 0.46f), Box(p, {0, -0.34f}, {0.22f, 0.16f}, 0.05f),
                                  Box(p, {0, -0.62f}, {0.16f, 0.06f}, 0.05f)});
             }, kWhite);
         }},
        {"Btn_Star", [](IconCanvas& c) {
             c.Paint([](Vec2 p) {
                 Vec2 v[10];
                 for (int i = 0; i < 10; ++i) {
                     // Ten corners 36 degrees apart, starting straight up; even ones are tips at
                     // 0.8 and odd ones notches at 0.34.
                     const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
                     const float r = i % 2 == 0 ? 0.8f : 0.34f;
                     v[i] = {r * std::cos(a), r * std::sin(a)};
                 }
                 // Polygon takes an initializer list, so the array has to be spelled out corner by
                 // corner.
                 return Polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
             }, kWhite);
         }},
        {"Btn_Link", [](IconCanvas& c) {
             // Two chain links, turned a quarter of a right angle either way.
             c.Paint([](Vec2 p) {
                 const float k = 0.7071f;
                 // Rotates by 45 degrees, laying the links along the diagonal that rises to the
                 // right. k is close to 1 / sqrt(2), so lengths, and with them the stroke widths,
                 // are kept.
                 const Vec2 q{(p.x + p.y) * k, (p.y - p.x) * k};
                 // The two pills reach 0.06 past the middle from either side, so their outlines
                 // overlap.
                 const float a = std::abs(Box(q, {-0.3f, 0}, {0.36f, 0.19f}, 0.19f)) - 0.065f;
                 const float b = std::abs(Box(q, {0.3f, 0}, {0.36f, 0.19f}, 0.19f)) - 0.065f;
                 return std::min(a, b);
             }, kWhite);
         }},
    };
    return painters;
}

std::shared_ptr<Sprite> WrapTexture(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    // The size is read before the texture pointer is moved away on the next line. It is known even
    // for a texture that has no pixels yet.
    s->region = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    s->texture = std::move(texture);
    s->name = std::move(name);
    return s;
}

}  // namespace

const std::vector<std::string>& IconNames() {
    // Taken from the painters' keys, so a new icon appears here by itself; the map's order makes
    // the list alphabetical.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, painter] : Painters()) out.push_back(name);
        return out;
    }();
    return names;
}

std::shared_ptr<Texture> DrawIcon(const std::string& name, int pixels) {
    IconCanvas canvas(pixels, pixels);
    const auto& painters = Painters();
    // An unknown name is not an error: the canvas stays empty and the texture comes back fully
    // transparent.
    if (auto it = painters.find(name); it != painters.end()) it->second(canvas);
    return canvas.ToTexture();
}

namespace {
// A texture of known size whose pixels are drawn the first time a renderer needs them: a headless
// run never draws, and a window draws only what it shows.
std::shared_ptr<Texture> OnDemand(int w, int h, std::function<void(IconCanvas&)> draw) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    // The closure owns its copy of draw, since it runs long after OnDemand has returned.
    t->paint = [draw = std::move(draw)](Texture& texture) {
        // The canvas exists only during this call, and just the finished bytes move into the
        // texture.
        IconCanvas canvas(texture.width, texture.height);
        draw(canvas);
        texture.pixels = std::move(canvas.ToTexture()->pixels);
    };
    return t;
}

// A white shape kept under its path (its parameters are in the path); later asks get the same sprite.
template <class Shape>
std::shared_ptr<Sprite> CachedShape(Resources& resources, const std::string& path, int w, int h, Shape shape) {
    // The path is the whole key: a sprite found there is returned whatever size and shape were
    // asked for, so a different shape needs a different path.
    if (auto s = resources.LoadSprite(path)) return s;
    // The shape is captured by value because it is used only when the texture is painted.
    auto sprite = WrapTexture(OnDemand(w, h, [shape](IconCanvas& c) { c.Paint(shape, kWhite); }), path);
    resources.AddSprite(path, sprite);
    return sprite;
}
}  // namespace

void RegisterSprites(Resources& resources) {
    const auto& painters = Painters();
    for (const std::string& name : IconNames()) {
        // at cannot miss, since the names come from this same map.
        const auto& painter = painters.at(name);   // lives as long as the program
        // The inner lambda keeps a reference to the map's entry, not to a loop variable, so it
        // stays good after the loop. The path is built from the icon's name, while the sprite
        // itself carries the bare name.
        resources.AddSprite(paths::ButtonSprite(name), WrapTexture(OnDemand(96, 96, [&painter](IconCanvas& c) { painter(c); }), name));
    }
    CircleSprite(resources);
    RingSprite(resources);
}

std::shared_ptr<Sprite> CircleSprite(Resources& resources) {
    // Radius 0.98 leaves room for the soft edge: half a pixel is about 0.008 at 128 pixels, so the
    // rim is not clipped by the texture's border.
    return CachedShape(resources, "Zorvik/Images/Ui/Circle", 128, 128, [](Vec2 p) { return Circle(p, {0, 0}, 0.98f); });
}

std::shared_ptr<Sprite> RingSprite(Resources& resources) {
    // 0.9 + 0.08 puts the outer edge at 0.98, level with the one in CircleSprite, so the two line
    // up when drawn at the same size.
    return CachedShape(resources, "Zorvik/Images/Ui/Ring", 128, 128, [](Vec2 p) { return Ring(p, {0, 0}, 0.9f, 0.08f); });
}

}  // namespace ts
