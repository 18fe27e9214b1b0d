#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace mc::render {

// Small picture icons ("icon:<name>" sprites), painted once on the CPU into one RGBA atlas.
struct IconAtlas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::map<std::string, eng::Vec4> uv;  // name -> (u0, v0, u1, v1)
    bool has(const std::string& name) const { return uv.count(name) != 0; }
};

IconAtlas buildIconAtlas(int cell = 96);

}  // namespace mc::render
