#pragma once
#include <string>

namespace mc::platform {

// A GL ES 3 context with no window: EGL on Mesa's surfaceless platform, else a hidden GLFW window.
class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    bool create(std::string* error);

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* window_ = nullptr;
};

}  // namespace mc::platform
