#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

// The same float on every build. The C libraries round sin, cos, atan2 and their kin differently in the
// last bit now and then (glibc natively, Emscripten's musl in WebAssembly: about one input in a hundred
// for sin, one in ten for asin), and a replay's hash tells the builds apart by it. These work in double
// with only + - * / and sqrt, which IEEE rounds exactly everywhere, and round once to float. The engine
// and the game use these, not std:: or glm's, for anything that reaches the simulation.
float sin(float radians);
float cos(float radians);
// Both at once, from one reduction: the same floats as sin and cos.
void sinCos(float radians, float& s, float& c);
float tan(float radians);
float atan(float x);
float atan2(float y, float x);
float asin(float x);
float acos(float x);
// glm's quaternion and projection helpers, with the functions above.
Quat angleAxis(float radians, const Vec3& axis);
Quat slerp(const Quat& a, const Quat& b, float t);
float angle(const Quat& q);  // of the rotation, in radians
Mat4 perspective(float fovyRadians, float aspect, float zNear, float zFar);

// Rotation from Euler angles in degrees, applied z, then x, then y (so yaw turns +z towards +x).
Quat eulerToQuat(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), matching eulerToQuat.
Vec3 quatToEuler(const Quat& q);
// Rotation whose forward (+z) looks along `forward` with `up` as close to up as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Spherical interpolation with t clamped to [0, 1].
Quat slerpClamped(const Quat& a, const Quat& b, float t);
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t);
// `from` moved toward `to` by at most `maxDistance`, landing exactly on `to` when it is that close.
Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxDistance);
inline float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }

}  // namespace eng
