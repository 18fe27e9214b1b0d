/*
 * Evaluates a cubic Hermite curve over `keys` and fills in missing tangents from neighbouring
 * keys. Evaluation scans the keys in order, so they must be sorted by time.
 */
#include "engine/Curve.h"

#include <cstddef>
using std::size_t;

namespace eng {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const CurveKey& a = keys[i];
        const CurveKey& b = keys[i + 1];
        if (t > b.time) continue;
        float dt = b.time - a.time;
        if (dt <= 0) return b.value;
        float s = (t - a.time) / dt;
        float s2 = s * s, s3 = s2 * s;
        float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        // Tangents are slopes per unit of time, so `dt` scales them to the segment: keys (0,0) and
        // (2,4) with tangents 2 give 0 + 0.5 + 2 - 0.5 = 2 at t = 1.
        return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
    }
    return keys.back().value;
}

void AnimationCurve::autoTangents(const std::vector<bool>& given) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i < given.size() && given[i]) continue;
        float tan = 0;
        if (i > 0 && i + 1 < keys.size()) {
            float dt = keys[i + 1].time - keys[i - 1].time;
            tan = dt > 0 ? (keys[i + 1].value - keys[i - 1].value) / dt : 0;
        } else if (keys.size() > 1) {
            // An end key takes the slope to its only neighbour; for the last key both differences
            // change sign, so the quotient keeps its own.
            size_t j = i == 0 ? 1 : i - 1;
            float dt = keys[j].time - keys[i].time;
            tan = dt != 0 ? (keys[j].value - keys[i].value) / dt : 0;
        }
        keys[i].inTangent = keys[i].outTangent = tan;
    }
}

}  // namespace eng
