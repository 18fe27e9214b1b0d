/*
 * Bakes glyphs of a TrueType font into one distance-field atlas and lays out text against it.
 * load() has to succeed first; after that measure(), wrap() and layoutLine() decode UTF-8 and look
 * each code point up through glyph(), which falls to bake() on a miss. These calls are const yet
 * write the mutable cache, atlas, packing position and dirty rows, so one Font must not be used
 * from several threads at once. takeDirty() hands the changed atlas rows to whoever keeps the
 * texture.
 */
#include "render/Font.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"

namespace mc::render {

using eng::Vec2;

std::string Font::defaultPath() {
#ifdef __EMSCRIPTEN__
    return "/fonts/DejaVuSans-Bold.ttf";
#else
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#endif
}

std::vector<std::uint32_t> Font::decodeUtf8(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length: 0x41 gives 1, 0xC3 gives 2, and a stray
        // continuation byte such as 0x80 gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end becomes one '?', and only one byte is
        // skipped so decoding can pick up again at the next lead byte.
        if (n == 0 || i + size_t(n) > s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: for n = 2 it is 0x1f, so 0xC3 0xA9 gives (3 <<
        // 6) | 0x29 = 0xE9.
        std::uint32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

struct Font::Impl {
    // stbtt_fontinfo points into these bytes, so they must stay unchanged for as long as info is
    // used.
    std::string ttf;
    stbtt_fontinfo info;
};

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    auto impl = std::make_unique<Impl>();
    impl->ttf = ss.str();
    const auto* data = reinterpret_cast<const unsigned char*>(impl->ttf.data());
    if (!stbtt_InitFont(&impl->info, data, stbtt_GetFontOffsetForIndex(data, 0))) return false;
    // Replaced only once the new file has parsed, so a failed load() leaves the previous font
    // working.
    impl_ = std::move(impl);
    scale_ = stbtt_ScaleForPixelHeight(&impl_->info, kBakeSize);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    ascent_ = float(asc) * scale_;
    // The descent is negative below the baseline, so subtracting it adds to the line height.
    lineGap_ = float(asc - desc + gap) * scale_;
    w_ = 1024;
    h_ = 1024;
    atlas_.assign(size_t(w_) * size_t(h_), 0);
    glyphs_.clear();
    penX_ = penY_ = 1;
    rowH_ = 0;
    dirtyMin_ = dirtyMax_ = 0;
    ++version_;
    // The digits and signs of prices and counters are wanted at once.
    for (char c : std::string("0123456789$.,:/+-%! ?")) bake(std::uint32_t(c));
    return true;
}

const Font::Glyph* Font::bake(std::uint32_t cp) const {
    if (!impl_) return nullptr;
    const stbtt_fontinfo* info = &impl_->info;
    int gi = stbtt_FindGlyphIndex(info, int(cp));
    // Index 0 means the font lacks the character; a space passes regardless, since only its
    // advance matters.
    if (gi == 0 && cp != ' ') return nullptr;
    const int pad = 8;
    const unsigned char onEdge = 128;
    // 128 / 8 = 16 levels per pixel, so the field falls from 128 on the edge to 0 at the full
    // padding of 8 pixels outside.
    const float distScale = 128.0f / float(pad);
    int adv, lsb;
    stbtt_GetGlyphHMetrics(info, gi, &adv, &lsb);
    Glyph g;
    g.advance = float(adv) * scale_;
    int gw = 0, gh = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_IsGlyphEmpty(info, gi) ? nullptr
                                                      : stbtt_GetGlyphSDF(info, scale_, gi, pad, onEdge,
                                                                          distScale, &gw, &gh, &xoff, &yoff);
    if (sdf) {
        // Glyphs are packed in rows: one that would cross the right edge starts a new row below
        // the tallest glyph of the current one, with a texel between neighbours against filter
        // bleed.
        if (penX_ + gw + 1 > w_) {
            penX_ = 1;
            penY_ += rowH_ + 1;
            rowH_ = 0;
        }
        if (penY_ + gh + 1 > h_) {  // the atlas is full: such a glyph shows as '?'
            stbtt_FreeSDF(sdf, nullptr);
            return nullptr;
        }
        for (int r = 0; r < gh; ++r)
            std::copy(sdf + r * gw, sdf + (r + 1) * gw,
                      atlas_.begin() + ptrdiff_t(size_t(penY_ + r) * size_t(w_) + size_t(penX_)));
        stbtt_FreeSDF(sdf, nullptr);
        g.uvMin = Vec2(float(penX_) / float(w_), float(penY_) / float(h_));
        g.uvMax = Vec2(float(penX_ + gw) / float(w_), float(penY_ + gh) / float(h_));
        // stb's y runs down from the baseline; ours runs up.
        g.offset = Vec2(float(xoff), -float(yoff + gh));
        g.size = Vec2(float(gw), float(gh));
        // An empty range means nothing is pending; otherwise the range widens to cover both the
        // old rows and the new.
        if (dirtyMax_ <= dirtyMin_) {
            dirtyMin_ = penY_;
            dirtyMax_ = penY_ + gh;
        } else {
            dirtyMin_ = std::min(dirtyMin_, penY_);
            dirtyMax_ = std::max(dirtyMax_, penY_ + gh);
        }
        penX_ += gw + 1;
        rowH_ = std::max(rowH_, gh);
        ++version_;
    }
    // References into an unordered_map survive later insertions, so the returned pointer holds
    // until load() clears the map.
    return &(glyphs_[cp] = g);
}

bool Font::takeDirty(int& rowMin, int& rowMax) {
    if (dirtyMax_ <= dirtyMin_) return false;
    rowMin = dirtyMin_;
    rowMax = dirtyMax_;
    dirtyMin_ = dirtyMax_ = 0;
    return true;
}

const Font::Glyph* Font::glyph(std::uint32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    if (const Glyph* g = bake(cp)) return g;
    // Not in the font (or no room left): remember it as '?' so it is not tried again each frame.
    it = glyphs_.find('?');
    if (it == glyphs_.end()) return nullptr;
    // Copied before the insertion, which may rehash and invalidate the iterator.
    Glyph q = it->second;
    return &(glyphs_[cp] = q);
}

float Font::measure(const std::string& s, float px) const {
    float k = px / kBakeSize, w = 0;
    for (auto cp : decodeUtf8(s))
        if (const Glyph* g = glyph(cp)) w += g->advance * k;
    return w;
}

std::vector<std::string> Font::wrap(const std::string& s, float px, float maxWidth) const {
    std::vector<std::string> lines;
    std::stringstream in(s);
    std::string para;
    while (std::getline(in, para, '\n')) {
        std::string line, word;
        std::stringstream words(para);
        while (words >> word) {
            std::string trial = line.empty() ? word : line + " " + word;
            // A word is never split: one wider than maxWidth gets a line to itself, because an
            // empty line accepts it unmeasured.
            if (!line.empty() && measure(trial, px) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
        }
        lines.push_back(line);
    }
    // getline yields nothing for empty text, yet callers still get one line.
    if (lines.empty()) lines.push_back("");
    return lines;
}

void Font::layoutLine(const std::string& s, float px, Vec2 pen, std::vector<Quad>& out) const {
    float k = px / kBakeSize;
    for (auto cp : decodeUtf8(s)) {
        const Glyph* g = glyph(cp);
        if (!g) continue;
        // Glyphs without an image, such as a space, emit no quad but still move the pen.
        if (g->size.x > 0) {
            Quad q;
            q.min = pen + g->offset * k;
            q.max = q.min + g->size * k;
            q.uvMin = Vec2(g->uvMin.x, g->uvMax.y);  // atlas rows run down
            q.uvMax = Vec2(g->uvMax.x, g->uvMin.y);
            out.push_back(q);
        }
        pen.x += g->advance * k;
    }
}

}  // namespace mc::render
