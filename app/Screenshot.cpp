/*
 * Moves pictures between the GL framebuffer, memory and image files. writeScreenshot reads the
 * framebuffer as RGBA, has rgbTopDown flip the rows and drop alpha, and writes a PNG; loadPng
 * gives back the same top-down RGB layout, so the two can be compared.
 */
#include "app/Screenshot.h"

#include "app/Gl.h"

#include <stb_image.h>
#include <stb_image_write.h>

std::vector<std::uint8_t> rgbTopDown(const std::vector<std::uint8_t>& rgba, int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // With height 3, output row 0 comes from input row 2. Widening to size_t first keeps the
        // product out of int range limits.
        const std::uint8_t* from =
            rgba.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
        std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
    return rgb;
}

bool writeScreenshot(const std::string& file, glm::ivec2 size, std::string& error) {
    if (size.x <= 0 || size.y <= 0) {
        error = "the window has no area";
        return false;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size.x) * size.y * 4);
    // Rows come without padding, as the buffer size and rgbTopDown assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        error = "cannot read the frame back";
        return false;
    }
    const std::vector<std::uint8_t> rgb = rgbTopDown(rgba, size.x, size.y);
    if (!stbi_write_png(file.c_str(), size.x, size.y, 3, rgb.data(), size.x * 3)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool loadPng(const std::string& file, RgbImage& out) {
    int w = 0, h = 0, channels = 0;
    // The final 3 forces RGB output; channels only receives the file's own count. On failure out
    // is left untouched.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!data) {
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
}
