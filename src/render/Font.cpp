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
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        std::uint32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

bool Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string ttf = ss.str();
    stbtt_fontinfo info;
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) return false;
    float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = float(asc) * scale;
    lineGap_ = float(asc - desc + gap) * scale;

    // ASCII, Latin-1 and Latin Extended-A (the Turkish letters of some labels), plus a few symbols.
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (std::uint32_t c = 0xA0; c < 0x180; ++c) cps.push_back(c);
    for (std::uint32_t c : {0x2022u, 0x2026u, 0x20ACu, 0x2191u, 0x2605u, 0x00D7u}) cps.push_back(c);

    w_ = 1024;
    h_ = 1024;
    atlas_.assign(size_t(w_) * size_t(h_), 0);
    const int pad = 8;
    const unsigned char onEdge = 128;
    const float distScale = 128.0f / float(pad);
    int x = 1, y = 1, rowH = 0;
    glyphs_.clear();
    for (std::uint32_t cp : cps) {
        int gi = stbtt_FindGlyphIndex(&info, int(cp));
        if (gi == 0 && cp != ' ') continue;
        int adv, lsb;
        stbtt_GetGlyphHMetrics(&info, gi, &adv, &lsb);
        Glyph g;
        g.advance = float(adv) * scale;
        int gw = 0, gh = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_IsGlyphEmpty(&info, gi)
                                 ? nullptr
                                 : stbtt_GetGlyphSDF(&info, scale, gi, pad, onEdge, distScale, &gw, &gh, &xoff, &yoff);
        if (sdf) {
            if (x + gw + 1 > w_) {
                x = 1;
                y += rowH + 1;
                rowH = 0;
            }
            if (y + gh + 1 > h_) {
                stbtt_FreeSDF(sdf, nullptr);
                break;
            }
            for (int r = 0; r < gh; ++r)
                std::copy(sdf + r * gw, sdf + (r + 1) * gw, atlas_.begin() + (size_t(y + r) * size_t(w_) + size_t(x)));
            stbtt_FreeSDF(sdf, nullptr);
            g.uvMin = Vec2(float(x) / float(w_), float(y) / float(h_));
            g.uvMax = Vec2(float(x + gw) / float(w_), float(y + gh) / float(h_));
            // stb's y runs down from the baseline; ours runs up.
            g.offset = Vec2(float(xoff), -float(yoff + gh));
            g.size = Vec2(float(gw), float(gh));
            x += gw + 1;
            rowH = std::max(rowH, gh);
        }
        glyphs_[cp] = g;
    }
    return !glyphs_.empty();
}

const Font::Glyph* Font::glyph(std::uint32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return &it->second;
    it = glyphs_.find('?');
    return it != glyphs_.end() ? &it->second : nullptr;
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
            if (!line.empty() && measure(trial, px) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = trial;
            }
        }
        lines.push_back(line);
    }
    if (lines.empty()) lines.push_back("");
    return lines;
}

void Font::layoutLine(const std::string& s, float px, Vec2 pen, std::vector<Quad>& out) const {
    float k = px / kBakeSize;
    for (auto cp : decodeUtf8(s)) {
        const Glyph* g = glyph(cp);
        if (!g) continue;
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
