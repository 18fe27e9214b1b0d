/*
 * Sets up an OpenGL ES 3 context without a visible window, in builds other than Emscripten. It
 * tries EGL without a surface first and falls back to a hidden GLFW window; the handles kept in
 * the object tell the destructor which of the two to take down.
 */
#ifndef __EMSCRIPTEN__
#include "platform/Offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLFW/glfw3.h>

namespace mc::platform {

OffscreenContext::~OffscreenContext() {
    if (display_) {
        // Unbound first, because EGL puts off destroying a context that is still current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }
    if (window_) {
        glfwDestroyWindow(static_cast<GLFWwindow*>(window_));
        glfwTerminate();
    }
}

bool OffscreenContext::create(std::string* error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A null entry point means the extension is not offered, which leads to the window path.
    EGLDisplay d = getPlatformDisplay
                       ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                       : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
        const EGLint cfgAttr[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig cfg = nullptr;
        EGLint n = 0;
        eglChooseConfig(d, cfgAttr, &cfg, 1, &n);
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint ctxAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        // Without a matching config the context is requested with none, which suits one that has
        // no surface.
        EGLContext c = eglCreateContext(d, n > 0 ? cfg : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttr);
        if (c != EGL_NO_CONTEXT && eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
            display_ = d;
            context_ = c;
            return true;
        }
        if (c != EGL_NO_CONTEXT) eglDestroyContext(d, c);
        // Undone in full, leaving the members null, so the destructor won't release this display
        // again.
        eglTerminate(d);
    }
    // No surfaceless EGL: a hidden window on the display (Xvfb on a server).
    if (!glfwInit()) {
        if (error) *error = "no surfaceless EGL and no display for a hidden window";
        return false;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* w = glfwCreateWindow(64, 64, "mealcourt shot", nullptr, nullptr);
    if (!w) {
        glfwTerminate();
        if (error) *error = "cannot create an OpenGL ES 3 context";
        return false;
    }
    glfwMakeContextCurrent(w);
    window_ = w;
    return true;
}

}  // namespace mc::platform
#endif
