#pragma once
#include <vector>

namespace eng {

// A float curve of Hermite keys, evaluated at a time; clamps outside its keys.
struct CurveKey {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
public:
    std::vector<CurveKey> keys;
    float Evaluate(float t) const;
    // Fills tangents of keys that were given without them (smooth, like a default editor curve).
    void autoTangents(const std::vector<bool>& given);
};

}  // namespace eng
