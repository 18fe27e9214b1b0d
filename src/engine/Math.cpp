#include "engine/Math.h"

#include <cmath>

namespace eng {

namespace {

constexpr double kPiD = 3.14159265358979323846264338327950288;
constexpr double kHalfPiD = kPiD / 2;
// pi/2 in three parts of 33 bits (fdlibm's pio2_1, pio2_2, pio2_3): k times a part is exact for the k
// of any float up to about a million radians.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;

// Out of line: inlined, the remainder becomes an instruction the compiler may compute before knowing it
// is needed, and WebAssembly, which has none, then calls a software fmod in every sin and cos.
[[gnu::noinline]] double reduceHuge(double x) { return std::fmod(x, 4 * kPiD); }

// x = r + k pi/2 with |r| <= pi/4 (a little more past a million radians, still the same on every build).
double reduce(double x, int& quadrant) {
    if (std::fabs(x) > 1e6) x = reduceHuge(x);  // fmod is exact
    // The floor by truncation, without the library call: the sum is under a million and never -0.
    double v = x * (2 / kPiD) + 0.5;
    long long t = static_cast<long long>(v);
    t -= double(t) > v;
    double k = double(t);
    quadrant = int(((t % 4) + 4) % 4);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// Taylor series on |r| <= pi/4: the first term left out is below 1e-19.
double sinSeries(double r) {
    double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double cosSeries(double r) {
    double r2 = r * r;
    double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 - 1.0 / 20922789888000.0;
    p = p * r2 + 1.0 / 87178291200.0;
    p = p * r2 - 1.0 / 479001600.0;
    p = p * r2 + 1.0 / 3628800.0;
    p = p * r2 - 1.0 / 40320.0;
    p = p * r2 + 1.0 / 720.0;
    p = p * r2 - 1.0 / 24.0;
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

void sinCos(double x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = x - x;  // NaN
        return;
    }
    int q;
    double r = reduce(x, q);
    double rs = sinSeries(r), rc = cosSeries(r);
    switch (q) {
        case 0:
            s = rs, c = rc;
            break;
        case 1:
            s = rc, c = -rs;
            break;
        case 2:
            s = -rs, c = -rc;
            break;
        default:
            s = -rc, c = rs;
            break;
    }
}

// Any x: 1/x above 1, then two halvings (atan x = 2 atan(x / (1 + sqrt(1 + x^2)))) bring it under
// tan(pi/16) = 0.199, where the series to x^25 leaves out less than 1e-19.
double atanD(double x) {
    bool negative = std::signbit(x);
    x = std::fabs(x);
    bool inverted = x > 1;
    if (inverted) x = 1 / x;
    x = x / (1 + std::sqrt(1 + x * x));
    x = x / (1 + std::sqrt(1 + x * x));
    double x2 = x * x, p = 0;
    for (int n = 25; n > 1; n -= 2) p = p * x2 + ((n & 2) ? -1.0 : 1.0) / n;  // ... + x^4/5 - x^2/3
    double r = 4 * (x + x * x2 * p);
    if (inverted) r = kHalfPiD - r;
    return negative ? -r : r;
}

double atan2D(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0) return (x > 0 || (x == 0 && !std::signbit(x))) ? y : (std::signbit(y) ? -kPiD : kPiD);
    if (x == 0) return y > 0 ? kHalfPiD : -kHalfPiD;
    if (std::isinf(x) && std::isinf(y)) return (x > 0 ? kPiD / 4 : 3 * kPiD / 4) * (y > 0 ? 1 : -1);
    if (std::fabs(y) <= std::fabs(x)) {
        double a = atanD(y / x);
        if (x < 0) a += y > 0 ? kPiD : -kPiD;
        return a;
    }
    return (y > 0 ? kHalfPiD : -kHalfPiD) - atanD(x / y);
}

// Only the series a quadrant needs.
double sinD(double x) {
    if (!std::isfinite(x)) return x - x;
    int q;
    double r = reduce(x, q);
    double v = (q & 1) ? cosSeries(r) : sinSeries(r);
    return q >= 2 ? -v : v;
}

double cosD(double x) {
    if (!std::isfinite(x)) return x - x;
    int q;
    double r = reduce(x, q);
    double v = (q & 1) ? sinSeries(r) : cosSeries(r);
    return (q == 1 || q == 2) ? -v : v;
}

}  // namespace

float sin(float x) { return float(sinD(x)); }
float cos(float x) { return float(cosD(x)); }
void sinCos(float x, float& s, float& c) {
    double sd, cd;
    sinCos(x, sd, cd);
    s = float(sd);
    c = float(cd);
}

float tan(float x) {
    double s, c;
    sinCos(x, s, c);
    return float(s / c);
}

float atan(float x) { return float(atanD(x)); }
float atan2(float y, float x) { return float(atan2D(y, x)); }
// (1 - x)(1 + x) is exact in double for a float x.
float asin(float x) { return float(atan2D(x, std::sqrt((1.0 - x) * (1.0 + x)))); }
float acos(float x) { return float(atan2D(std::sqrt((1.0 - x) * (1.0 + x)), x)); }

Quat angleAxis(float radians, const Vec3& axis) {
    double s, c;
    sinCos(double(radians * 0.5f), s, c);
    return Quat(float(c), axis * float(s));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    // As glm::slerp: the short way round, and a plain blend where the two are nearly the same.
    Quat z = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0) {
        z = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1 - glm::epsilon<float>())
        return Quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t),
                    glm::mix(a.z, z.z, t));
    float theta = acos(cosTheta);
    return (sin((1 - t) * theta) * a + sin(t * theta) * z) / sin(theta);
}

float angle(const Quat& q) {
    // As glm::angle: asin of the axis part near the identity, where acos would lose precision.
    if (std::fabs(q.w) > 0.877582561890372716130286068203503191f)  // cos(1/2)
        return asin(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z)) * 2;
    return acos(q.w) * 2;
}

Mat4 perspective(float fovy, float aspect, float zNear, float zFar) {
    // glm::perspective's right-handed form with depth from -1 to 1.
    float t = tan(fovy / 2);
    Mat4 m(0);
    m[0][0] = 1 / (aspect * t);
    m[1][1] = 1 / t;
    m[2][2] = -(zFar + zNear) / (zFar - zNear);
    m[2][3] = -1;
    m[3][2] = -(2 * zFar * zNear) / (zFar - zNear);
    return m;
}

Quat eulerToQuat(const Vec3& d) {
    Quat qx = angleAxis(d.x * kDeg2Rad, kRight);
    Quat qy = angleAxis(d.y * kDeg2Rad, kUp);
    Quat qz = angleAxis(d.z * kDeg2Rad, kForward);
    return glm::normalize(qy * qx * qz);
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0;
    return a;
}

Vec3 quatToEuler(const Quat& qin) {
    Quat q = glm::normalize(qin);
    // Matrix of q; with R = Ry * Rx * Rz: m[2][1] (row 1, col 2 in math) = -sin(x)
    glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row]
    float sx = -m[2][1];
    sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
    float x = asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = atan2(m[2][0], m[2][2]);
        z = atan2(m[0][1], m[1][1]);
    } else {
        y = atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    float len = glm::length(forwardIn);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forwardIn / len;
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kForward, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) { return glm::normalize(slerp(a, b, clamp01(t))); }
Vec3 lerpClamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }

Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxDistance) {
    Vec3 d = to - from;
    float len = glm::length(d);
    if (len <= maxDistance || len == 0) return to;
    return from + d * (maxDistance / len);
}

}  // namespace eng
