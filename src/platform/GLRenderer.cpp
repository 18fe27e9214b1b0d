/*
 * Turns a Frame's mesh and UI lists into OpenGL ES 3.0 calls, with one program for lit, instanced
 * meshes and one for flat shapes, distance-field text and icons. init() has to succeed on a
 * current context before render() is called, and again after forgetContext(). render() refreshes
 * changed font rows, then draws background, opaque meshes, decals, transparent meshes, world UI
 * and screen UI in that order. Mesh buffers are made on first use and cached by address, while
 * instance, bone and UI data are uploaded afresh. The methods share GL's bindings, so each pass
 * sets the program and buffers it needs.
 */
#include "platform/GLRenderer.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

namespace mc::render {

using eng::Mat4;

namespace {

// One instanced call per mesh: the model matrix, normal matrix and tint come per instance; a posed rig's
// limbs come from a float texture, a row of kBoneCount matrices per skinned instance (row 0: none).
const char* kMeshVS = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec4 aColor;
layout(location=3) in float aBone;
layout(location=4) in vec4 iModel0;
layout(location=5) in vec4 iModel1;
layout(location=6) in vec4 iModel2;
layout(location=7) in vec4 iModel3;
layout(location=8) in vec4 iTint;
layout(location=9) in vec4 iNormal0;
layout(location=10) in vec4 iNormal1;
layout(location=11) in vec4 iNormal2;
uniform mat4 uViewProj;
uniform highp sampler2D uBones;
out vec3 vNormal;
out vec4 vColor;
out vec4 vTint;
out vec3 vWorld;
void main() {
    mat4 b = mat4(1.0);
    int row = int(iNormal0.w + 0.5);
    if (row > 0) {
        int c = int(aBone + 0.5) * 4;
        b = mat4(texelFetch(uBones, ivec2(c, row - 1), 0), texelFetch(uBones, ivec2(c + 1, row - 1), 0),
                 texelFetch(uBones, ivec2(c + 2, row - 1), 0), texelFetch(uBones, ivec2(c + 3, row - 1), 0));
    }
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMat = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz);
    vec4 wp = model * (b * vec4(aPos, 1.0));
    vWorld = wp.xyz;
    vNormal = normalMat * (mat3(b) * aNormal);
    vColor = aColor;
    vTint = iTint;
    gl_Position = uViewProj * wp;
}
)";

const char* kMeshFS = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
in vec4 vTint;
in vec3 vWorld;
uniform vec3 uLight;
uniform vec3 uCam;
out vec4 fragColor;
void main() {
    vec3 base = mix(vColor.rgb, vColor.rgb * vTint.rgb, vColor.w);
    vec3 n = normalize(vNormal);
    float d = max(dot(n, uLight), 0.0);
    // Wrapped diffuse keeps the shadow side soft; a sky/ground ambient fills it with colour.
    float wrap = clamp((dot(n, uLight) + 0.35) / 1.35, 0.0, 1.0);
    vec3 amb = mix(vec3(0.58, 0.56, 0.68), vec3(1.0, 0.98, 0.96), 0.5 + 0.5 * n.y) * 0.56;
    vec3 lit = base * (amb + vec3(1.0, 0.96, 0.88) * (0.42 * d + 0.2 * wrap));
    vec3 v = normalize(uCam - vWorld);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    lit += vec3(1.0, 0.97, 0.92) * rim * 0.07;
    fragColor = vec4(min(lit, vec3(1.0)), vTint.w);
}
)";

// The attribute locations have to match the order of the arrays in init(). aLocal runs over the
// quad and aSize gives its extent, which lets the fragment shader measure distances in the quad's
// own units.
const char* kUiVS = R"(#version 300 es
layout(location=0) in vec3 aPos;
layout(location=1) in vec2 aUV;
layout(location=2) in vec2 aLocal;
layout(location=3) in vec2 aSize;
layout(location=4) in vec4 aColor;
layout(location=5) in vec4 aParams;
uniform mat4 uMvp;
out vec2 vUV;
out vec2 vLocal;
out vec2 vSize;
out vec4 vColor;
out vec4 vParams;
void main() {
    vUV = aUV;
    vLocal = aLocal;
    vSize = aSize;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// vParams.x packs kind * 4 + fill: 5 means kind 1 (text) with fill 1. Kind 0 is a shape, anything
// above 1 an icon. Fill 1 cuts along x, 2 along y, and 3 keeps a pie that starts at the top and
// turns towards +x, so an amount of 0.25 leaves the first quarter. For shapes, y picks the form
// and w is the corner radius; for text, w above 0.5 adds an outline. Distances are negative
// inside, and coverage() gives half alpha right on the edge. Shape 3 with R = 50 is a ring from 41
// to 50.
const char* kUiFS = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec2 vLocal;
in vec2 vSize;
in vec4 vColor;
in vec4 vParams;
uniform sampler2D uFont;
uniform sampler2D uIcons;
out vec4 fragColor;

float coverage(float d) {
    float aa = max(fwidth(d), 1e-4);
    return clamp(0.5 - d / aa, 0.0, 1.0);
}

void main() {
    float kind = floor(vParams.x / 4.0 + 0.01);
    float fill = vParams.x - kind * 4.0;
    float amount = vParams.z;
    if (fill > 0.5 && fill < 1.5 && vLocal.x > amount) discard;
    if (fill > 1.5 && fill < 2.5 && vLocal.y > amount) discard;
    if (fill > 2.5) {
        vec2 q = vLocal - 0.5;
        float a = atan(q.x, q.y);
        if (a < 0.0) a += 6.2831853;
        if (a > amount * 6.2831853) discard;
    }
    vec4 col = vColor;
    if (kind < 0.5) {
        int shape = int(vParams.y + 0.5);
        vec2 h = vSize * 0.5;
        vec2 p = (vLocal - 0.5) * vSize;
        float d;
        if (shape == 5) {
            float r = length(vLocal * 2.0 - 1.0);
            col.w *= 1.0 - smoothstep(0.2, 1.0, r);
            d = -1.0;
        } else if (shape == 1) {
            float r = min(vParams.w, min(h.x, h.y));
            vec2 q = abs(p) - h + r;
            d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
            col.rgb *= 1.0 + 0.1 * (vLocal.y - 0.5);
        } else if (shape == 2) {
            d = length(p) - min(h.x, h.y);
            col.rgb *= 1.0 + 0.1 * (vLocal.y - 0.5);
        } else if (shape == 6) {
            // The rim of a rounded rectangle, `amount` wide inside its edge.
            float r = min(vParams.w, min(h.x, h.y));
            vec2 q = abs(p) - h + r;
            d = abs(length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r + 0.5 * amount) - 0.5 * amount;
        } else if (shape == 3) {
            float R = min(h.x, h.y);
            float th = R * 0.09;
            d = abs(length(p) - (R - th)) - th;
        } else if (shape == 4) {
            // An arrow pointing up: a triangle head over a stem.
            vec2 A = vec2(-h.x, h.y * 0.05), B = vec2(h.x, h.y * 0.05), C = vec2(0.0, h.y);
            vec2 e = normalize(B - A);
            float dh = dot(p - A, vec2(e.y, -e.x));
            e = normalize(C - B);
            dh = max(dh, dot(p - B, vec2(e.y, -e.x)));
            e = normalize(A - C);
            dh = max(dh, dot(p - C, vec2(e.y, -e.x)));
            vec2 s = abs(p - vec2(0.0, (h.y * 0.05 - h.y) * 0.5)) - vec2(h.x * 0.28, h.y * 0.525);
            float ds = max(s.x, s.y);
            d = min(dh, ds);
        } else {
            d = max(abs(p.x) - h.x, abs(p.y) - h.y);
        }
        if (shape != 5) col.w *= coverage(d);
    } else if (kind < 1.5) {
        float dist = texture(uFont, vUV).r;
        float w = clamp(fwidth(dist) * 0.7, 0.004, 0.25);
        float inner = smoothstep(0.5 - w, 0.5 + w, dist);
        if (vParams.w > 0.5) {
            float outer = smoothstep(0.32 - w, 0.32 + w, dist);
            vec3 oc = vec3(0.14, 0.11, 0.2);
            col = vec4(mix(oc, vColor.rgb, inner), vColor.w * outer);
        } else {
            col.w *= inner;
        }
    } else {
        col *= texture(uIcons, vUV);
    }
    if (col.w <= 0.002) discard;
    fragColor = col;
}
)";

// Returns 0 on failure, with the driver's log in err if the caller passed one. The failed shader
// is deleted here, so the caller owns only a nonzero result.
unsigned compile(GLenum type, const char* src, std::string* err) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (err) *err = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled even if the first fails, so when both do, err holds the fragment
// shader's message. The caller owns the returned program; 0 means failure.
unsigned link(const char* vs, const char* fs, std::string* err) {
    unsigned v = compile(GL_VERTEX_SHADER, vs, err), f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!v || !f) {
        // The one that compiled would outlive its failed partner.
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (err) *err = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Makes a texture from tightly packed bytes and leaves it bound. Alignment 1 matters for one-byte
// texels: at GL's default of 4, a 5-wide row would be read as 8 bytes. There are no mipmaps, so
// the minifying filter must be set, as the default one would leave the texture incomplete.
unsigned texture(int w, int h, GLenum internal, GLenum format, const void* data) {
    unsigned t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

// The context that made these objects has to be current, unless forgetContext() has already zeroed
// the names; then no GL call is made. The font is not owned and stays alone.
GLRenderer::~GLRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
    }
    if (instVbo_) glDeleteBuffers(1, &instVbo_);
    if (boneTex_) glDeleteTextures(1, &boneTex_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    if (iconTex_) glDeleteTextures(1, &iconTex_);
    if (meshProg_) glDeleteProgram(meshProg_);
    if (uiProg_) glDeleteProgram(uiProg_);
}

// The capacities have to go to zero along with the names. Otherwise the next upload would believe
// its new buffer already had storage and write into nothing.
void GLRenderer::forgetContext() {
    meshes_.clear();
    uiVao_ = uiVbo_ = 0;
    uiCapacity_ = 0;
    instVbo_ = boneTex_ = 0;
    instCapacity_ = 0;
    boneRows_ = 0;
    fontTex_ = iconTex_ = 0;
    meshProg_ = uiProg_ = 0;
}

// Does nothing for a null or unloaded font or the one already in use. The pointer is kept and
// asked for changed rows in render(), so the font must outlive its use here.
void GLRenderer::setFont(Font* font) {
    if (!font || !font->loaded() || font_ == font) return;
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    font_ = font;
    fontTex_ = texture(font->atlasWidth(), font->atlasHeight(), GL_R8, GL_RED, font->atlas().data());
    int rowMin = 0, rowMax = 0;
    font->takeDirty(rowMin, rowMax);  // all of it is in the texture just made
}

// Both programs are linked before the check, so if both fail the error is the UI program's. On
// failure no textures or buffers are made, and a program that did link is left to the destructor.
bool GLRenderer::init(Font* font, const IconAtlas* icons, std::string* error) {
    font_ = font && font->loaded() ? font : nullptr;
    meshProg_ = link(kMeshVS, kMeshFS, error);
    uiProg_ = link(kUiVS, kUiFS, error);
    if (!meshProg_ || !uiProg_) return false;
    uViewProj_ = glGetUniformLocation(meshProg_, "uViewProj");
    uBones_ = glGetUniformLocation(meshProg_, "uBones");
    uLight_ = glGetUniformLocation(meshProg_, "uLight");
    uCam_ = glGetUniformLocation(meshProg_, "uCam");
    uMvp_ = glGetUniformLocation(uiProg_, "uMvp");
    uFont_ = glGetUniformLocation(uiProg_, "uFont");
    uIcons_ = glGetUniformLocation(uiProg_, "uIcons");

    // One transparent texel stands in for a missing atlas. Text and icons then come out with zero
    // alpha and are discarded by the shader, so drawing needs no special case.
    static const std::uint8_t zero[4] = {0, 0, 0, 0};
    if (font && font->loaded())
        fontTex_ = texture(font->atlasWidth(), font->atlasHeight(), GL_R8, GL_RED, font->atlas().data());
    else
        fontTex_ = texture(1, 1, GL_RGBA8, GL_RGBA, zero);
    if (icons && icons->width > 0)
        iconTex_ = texture(icons->width, icons->height, GL_RGBA8, GL_RGBA, icons->rgba.data());
    else
        iconTex_ = texture(1, 1, GL_RGBA8, GL_RGBA, zero);

    glGenBuffers(1, &instVbo_);
    glGenTextures(1, &boneTex_);
    glBindTexture(GL_TEXTURE_2D, boneTex_);
    // Float textures can't be filtered linearly in plain ES 3.0, and the shader fetches exact
    // texels anyway.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A single texel keeps the sampler valid while nothing is skinned. boneRows_ stays 0, so the
    // first skinned frame allocates the real size.
    const float none[4] = {0, 0, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, none);
    boneRows_ = 0;

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const int stride = sizeof(UIVertex);
    const int sizes[6] = {3, 2, 2, 2, 4, 4};
    const size_t offs[6] = {offsetof(UIVertex, pos),  offsetof(UIVertex, uv),    offsetof(UIVertex, local),
                            offsetof(UIVertex, size), offsetof(UIVertex, color), offsetof(UIVertex, params)};
    // The array object remembers which buffer each attribute reads, so drawUI() can later give
    // uiVbo_ new storage without setting these pointers again.
    for (int i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribPointer(GLuint(i), sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offs[i]));
    }
    glBindVertexArray(0);
    return true;
}

// The key is the mesh's address and the vertices are uploaded once. A MeshData must therefore keep
// both its address and its contents while it is drawn; later edits would not show up.
unsigned GLRenderer::meshVao(const MeshData& m, int& count) {
    auto it = meshes_.find(&m);
    if (it == meshes_.end()) {
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                     GL_STATIC_DRAW);
        const int stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, bone)));
        // Attributes 4 to 11 step once per instance instead of once per vertex. Their pointers are
        // left to render(), because they change with each batch.
        for (GLuint a = 4; a < 4 + kInstanceVec4s; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        g.count = int(m.vertices.size());
        it = meshes_.emplace(&m, g).first;
    }
    count = it->second.count;
    return it->second.vao;
}

// Packs the opaque draws first and the transparent ones after them; render() relies on that order
// to find a batch's first instance.
void GLRenderer::uploadInstances(const Frame& f) {
    instances_.clear();
    for (auto* list : {&f.opaque, &f.transparent})
        for (const MeshDraw& d : *list) {
            Instance in;
            std::memcpy(in.model, glm::value_ptr(d.model), sizeof in.model);
            std::memcpy(in.tint, glm::value_ptr(d.tint), sizeof in.tint);
            // The inverse transpose keeps normals perpendicular under uneven scale: doubling x in
            // the model halves x in the normal.
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) in.normal[c * 4 + r] = nm[c][r];
            // Stored one too high so that 0 can mean unskinned. Bones starting at 2 * kBoneCount
            // give 3, and the shader reads texture row 2.
            in.normal[3] = d.skinned() ? float(d.bones / kBoneCount + 1) : 0;
            in.normal[7] = in.normal[11] = 0;
            instances_.push_back(in);
        }
    glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
    size_t bytes = instances_.size() * sizeof(Instance);
    // Growing to twice the need saves reallocating for small increases: 10 instances of 128 bytes
    // reserve 2560, enough for 20.
    if (bytes > instCapacity_) {
        instCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances_.data());

    int rows = int(f.bones.size() / kBoneCount);
    // Rigid instances never read the texture, so its old contents can stay.
    if (rows == 0) return;
    glBindTexture(GL_TEXTURE_2D, boneTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // New storage drops the old rows, which is fine because this frame's rows are all written
    // below. Each matrix takes four texels, one per column, so bone 3 starts at texel 12.
    if (rows > boneRows_) {
        boneRows_ = rows * 2;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneCount * 4, boneRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneCount * 4, rows, GL_RGBA, GL_FLOAT,
                    glm::value_ptr(f.bones[0]));
}

// Draws triangles with whichever matrix places them, flat or in the world. It changes the program,
// the active texture unit and the buffer binding, so mesh drawing has to set its own again.
void GLRenderer::drawUI(const std::vector<UIVertex>& v, const Mat4& mvp) {
    if (v.empty()) return;
    glUseProgram(uiProg_);
    glUniformMatrix4fv(uMvp_, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform1i(uFont_, 0);
    glUniform1i(uIcons_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, iconTex_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    size_t bytes = v.size() * sizeof(UIVertex);
    if (bytes > uiCapacity_) {
        uiCapacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    ++drawCalls_;
    glBindVertexArray(0);
}

void GLRenderer::render(const Frame& f, int fbW, int fbH) {
    int rowMin, rowMax;
    // Only the changed band is sent, with rowMax exclusive: 10 to 14 uploads four rows, starting
    // 10 atlas widths into the data.
    if (font_ && font_->takeDirty(rowMin, rowMax)) {
        glBindTexture(GL_TEXTURE_2D, fontTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rowMin, font_->atlasWidth(), rowMax - rowMin, GL_RED,
                        GL_UNSIGNED_BYTE,
                        font_->atlas().data() + size_t(rowMin) * size_t(font_->atlasWidth()));
    }
    glViewport(0, 0, fbW, fbH);
    glClearColor(f.clear.x, f.clear.y, f.clear.z, 1);
    // Clearing depth obeys the mask, so writes have to be on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Origin at the bottom left, in the frame's units rather than framebuffer pixels. The minimum
    // of 1 avoids dividing by zero for an empty frame.
    Mat4 ortho =
        glm::ortho(0.0f, float(std::max(1, f.width)), 0.0f, float(std::max(1, f.height)), -1.0f, 1.0f);
    // With the test off nothing is written to depth either, so the background can't hide a mesh.
    glDisable(GL_DEPTH_TEST);
    drawUI(f.background, ortho);
    if (f.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(meshProg_);
        glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(f.viewProj));
        glUniform3fv(uLight_, 1, glm::value_ptr(f.lightDir));
        glUniform3fv(uCam_, 1, glm::value_ptr(f.cameraPos));
        uploadInstances(f);
        glUniform1i(uBones_, 2);
        // uploadInstances() may have bound the bones to another unit, or not at all. Unit 2 stays
        // clear of the two that drawUI() uses, so this binding lasts through the decals to the
        // transparent meshes.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, boneTex_);
        glActiveTexture(GL_TEXTURE0);
        auto drawList = [&](const std::vector<MeshBatch>& batches, size_t firstInstance) {
            for (const MeshBatch& b : batches) {
                int count = 0;
                unsigned vao = meshVao(*b.mesh, count);
                if (!count) continue;
                glBindVertexArray(vao);
                // Attribute pointers take the buffer bound at the time of the call, and meshVao()
                // or drawUI() may have left another one there.
                glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
                // No base instance in GLES 3.0: point the per-instance attributes at the batch's first.
                size_t at = (firstInstance + b.first) * sizeof(Instance);
                for (GLuint a = 0; a < kInstanceVec4s; ++a)
                    glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                          reinterpret_cast<void*>(at + a * sizeof(float) * 4));
                glDrawArraysInstanced(GL_TRIANGLES, 0, count, GLsizei(b.count));
                ++drawCalls_;
            }
        };
        drawList(f.opaqueBatches, 0);
        // From here on, surfaces are still hidden by opaque meshes but no longer hide each other
        // through depth.
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls decals slightly towards the viewer so they don't flicker against the surface they
        // lie on.
        glPolygonOffset(-1, -1);
        drawUI(f.decals, f.viewProj);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // drawUI() may have switched programs; the uniforms set earlier are kept by the mesh
        // program.
        glUseProgram(meshProg_);
        // Transparent instances follow the opaque ones in the buffer, so their batches start after
        // that many.
        drawList(f.transparentBatches, f.opaque.size());
        drawUI(f.worldUI, f.viewProj);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    drawUI(f.screenUI, ortho);
    glBindVertexArray(0);
}

// Returns false and leaves rgba untouched if either framebuffer is incomplete; the GL objects are
// deleted either way. On return the default framebuffer is bound, not the one the caller had.
bool GLRenderer::renderOffscreen(const Frame& f, int w, int h, std::vector<std::uint8_t>& rgba) {
    unsigned msFbo, colorMs, depthMs, fbo, color;
    int samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    samples = samples >= 4 ? 4 : samples;
    glGenFramebuffers(1, &msFbo);
    glGenRenderbuffers(1, &colorMs);
    glGenRenderbuffers(1, &depthMs);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, colorMs);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorMs);
    glBindRenderbuffer(GL_RENDERBUFFER, depthMs);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthMs);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) render(f, w, h);

    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // Multisampled pixels can't be read directly, so they are first resolved into the plain
        // buffer. Both use the same colour format and size, as a resolve requires.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        std::vector<std::uint8_t> up(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        rgba.resize(up.size());
        // GL returns the bottom row first. With h = 3, output row 0 is copied from row 2.
        for (int y = 0; y < h; ++y)
            std::copy(up.begin() + ptrdiff_t(size_t(h - 1 - y) * size_t(w) * 4),
                      up.begin() + ptrdiff_t(size_t(h - y) * size_t(w) * 4),
                      rgba.begin() + ptrdiff_t(size_t(y) * size_t(w) * 4));
        // Forces the image opaque, whatever alpha the blending left behind.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &msFbo);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colorMs);
    glDeleteRenderbuffers(1, &depthMs);
    glDeleteRenderbuffers(1, &color);
    return ok;
}

}  // namespace mc::render
