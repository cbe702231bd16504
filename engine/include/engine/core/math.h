/*
 * Does the engine's plane geometry with plain floats, passed and returned by value, so nothing is
 * shared and calls need no set order. An Affine carries a Vec2 from one space to another: the
 * static makers build simple maps, operator* chains them and Inverse leads back. Angles go in and
 * out in degrees and are radians only around the trigonometric calls.
 */
#pragma once
// Small value types of the 2D engine: vectors, colours, rectangles and 2D
// affine transforms. World space is screen pixels, y upward, origin bottom-left.
#include <algorithm>
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  // t is not clamped: from 0 to 10, t = 1.5 gives 15.
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  static float Distance(Vec2 a, Vec2 b) { return (b - a).Length(); }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // From 0..255 channels and a 0..1 alpha.
  static constexpr Color Rgb255(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y is the lower-left corner
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
  // All four edges count as inside, so a point on the shared edge of two touching rectangles is in
  // both. A negative width or height contains nothing.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

// Column-major 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Leaves out tx and ty, because a direction or a difference of two points does not change when
  // the space is moved.
  constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // Order matters: Translate({10, 0}) * Scale({2, 2}) takes (1, 0) to (12, 0), while the reverse
  // order gives (22, 0).
  constexpr Affine operator*(const Affine& o) const {  // this after o
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine Inverse() const {
    float det = a * d - b * c;
    // A map that flattens the plane, such as a scale of 0 on one axis, has no inverse; the
    // identity comes back instead of a division by zero.
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new translation is the old one negated and run through the inverted 2x2 part: scale 2
    // with tx 10 gives scale 0.5 with tx -5, so 12 returns to 1.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Positive angles turn counterclockwise with y upward: 90 takes (1, 0) to (0, 1), within
  // rounding.
  static Affine RotateDegrees(float deg) {
    float r = deg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  // Rotation of the x axis, in degrees.
  float RotationDegrees() const { return std::atan2(b, a) * kRad2Deg; }
  // Lengths of the mapped x and y axes, so a mirror's sign is lost: Scale({-1, 1}) reports (1, 1).
  Vec2 ScaleFactors() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
