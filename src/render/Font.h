#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace mc::render {

// A signed-distance-field font atlas baked from a TrueType file, so one bake serves every size and the
// outline costs nothing. Glyphs are baked on first use: start-up stays quick on a phone. Layout is
// plain CPU work and needs no GL.
class Font {
public:
    struct Glyph {
        eng::Vec2 uvMin{0}, uvMax{0};  // atlas coordinates
        eng::Vec2 offset{0}, size{0};  // quad relative to the pen at bake size, y up from the baseline
        float advance = 0;
    };
    struct Quad {
        eng::Vec2 min{0}, max{0};  // pixels, y up
        eng::Vec2 uvMin{0}, uvMax{0};
    };

    static constexpr float kBakeSize = 48;
    // Where the outline starts, as a distance-field value (the glyph edge is at 0.5).
    static constexpr float kOutlineEdge = 0.32f;

    Font();
    ~Font();
    bool load(const std::string& ttfPath);
    bool loaded() const { return impl_ != nullptr; }
    // The default font file of this platform.
    static std::string defaultPath();

    int atlasWidth() const { return w_; }
    int atlasHeight() const { return h_; }
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    // Grows each time glyphs are added; rows [dirtyMin, dirtyMax) changed since the last takeDirty.
    std::uint64_t version() const { return version_; }
    bool takeDirty(int& rowMin, int& rowMax);

    float lineHeight(float px) const { return lineGap_ * px / kBakeSize; }
    float ascent(float px) const { return ascent_ * px / kBakeSize; }
    float measure(const std::string& utf8, float px) const;
    // Breaks text into lines no wider than maxWidth (at word boundaries; explicit newlines kept).
    std::vector<std::string> wrap(const std::string& utf8, float px, float maxWidth) const;
    // Quads for one line with its baseline starting at `pen`.
    void layoutLine(const std::string& utf8, float px, eng::Vec2 pen, std::vector<Quad>& out) const;

    static std::vector<std::uint32_t> decodeUtf8(const std::string& s);

private:
    struct Impl;
    const Glyph* glyph(std::uint32_t cp) const;
    const Glyph* bake(std::uint32_t cp) const;
    std::unique_ptr<Impl> impl_;
    mutable std::unordered_map<std::uint32_t, Glyph> glyphs_;
    mutable std::vector<std::uint8_t> atlas_;
    mutable int penX_ = 1, penY_ = 1, rowH_ = 0;
    mutable int dirtyMin_ = 0, dirtyMax_ = 0;
    mutable std::uint64_t version_ = 0;
    int w_ = 0, h_ = 0;
    float ascent_ = 0, lineGap_ = 0, scale_ = 0;
};

}  // namespace mc::render
