#pragma once
// A PNG of what the frame drew (the back buffer, before it is shown).
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

// OpenGL rows run bottom-up; images top-down. RGBA in, RGB out.
std::vector<std::uint8_t> rgbTopDown(const std::vector<std::uint8_t>& rgbaBottomUp, int width,
                                     int height);

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // rows top-down, 3 bytes a pixel
    glm::ivec3 at(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};
// Reads a PNG (any channel count, as RGB); false when it cannot.
bool loadPng(const std::string& file, RgbImage& out);

// Reads the current framebuffer of this size and writes it to file.
bool writeScreenshot(const std::string& file, glm::ivec2 size, std::string& error);
