#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/DrawList.h"

namespace mc::render {

// Draws a Frame with OpenGL ES 3.0 / WebGL2. Needs a current context; all GL lives in here.
class GLRenderer {
public:
    GLRenderer() = default;
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles shaders and uploads the font and icon atlases. False (with a message) when GL says no.
    bool init(Font* font, const IconAtlas* icons, std::string* error = nullptr);
    // A font loaded after init(): its atlas replaces the empty one, and texts draw from the next frame.
    void setFont(Font* font);
    // Draws into the bound framebuffer, whose size is fbWidth x fbHeight.
    void render(const Frame& frame, int fbWidth, int fbHeight);
    // Draws into an offscreen multisampled target and reads the pixels back (rows top first, RGBA).
    bool renderOffscreen(const Frame& frame, int width, int height, std::vector<std::uint8_t>& rgba);
    // The context went away with everything in it (a phone browser in the background): drop the names
    // without deleting them, so init() can build afresh on the restored context.
    void forgetContext();
    std::uint64_t drawCalls() const { return drawCalls_; }

private:
    unsigned meshVao(const MeshData& m, int& count);
    void drawUI(const std::vector<UIVertex>& verts, const eng::Mat4& mvp);
    void uploadInstances(const Frame& frame);

    unsigned meshProg_ = 0, uiProg_ = 0;
    int uViewProj_ = -1, uBones_ = -1, uLight_ = -1, uCam_ = -1;
    int uMvp_ = -1, uFont_ = -1, uIcons_ = -1;
    unsigned fontTex_ = 0, iconTex_ = 0;
    Font* font_ = nullptr;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    size_t uiCapacity_ = 0;
    struct GpuMesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    std::unordered_map<const MeshData*, GpuMesh> meshes_;
    std::uint64_t drawCalls_ = 0;

    // What one mesh instance carries: model matrix, tint, normal matrix (its first column's w: the bone row).
    struct Instance {
        float model[16];
        float tint[4];
        float normal[12];
    };
    static constexpr unsigned kInstanceVec4s = 8;
    std::vector<Instance> instances_;
    unsigned instVbo_ = 0, boneTex_ = 0;
    size_t instCapacity_ = 0;
    int boneRows_ = 0;
};

}  // namespace mc::render
