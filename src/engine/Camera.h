#pragma once
#include "engine/Component.h"

namespace eng {

// A perspective camera looking along its forward (+z). The main camera is the first one marked main.
class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    float fieldOfView = 50;  // vertical, degrees
    // On narrow (portrait) screens the vertical angle widens so that at least this much shows across;
    // 0 keeps the vertical angle fixed.
    float minHorizontalFieldOfView = 0;
    float nearClip = 0.3f;
    float farClip = 300;
    bool main = true;
    Vec4 background{0.55f, 0.78f, 0.93f, 1};

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    float verticalFieldOfView(float aspect) const;
    // Pixels from the bottom-left corner; z is the distance from the camera along its view direction.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    void reflect(FieldIO& io) override;
    void validate(std::vector<std::string>& problems) const override;
};

}  // namespace eng
