/*
 * Loads PNG files into GL textures on first request and keeps them by name until the object is
 * destroyed, which must happen while the GL context is still current. Failed loads are kept as
 * well, with id 0. Both get() and white() may create a texture and so change what is bound to
 * GL_TEXTURE_2D.
 */
#include "app/Textures.h"

#include "engine/log.h"

#include <algorithm>
#include <stb_image.h>

Textures::~Textures() {
    for (auto& [name, t] : m_loaded) {
        if (t.id) {
            glDeleteTextures(1, &t.id);
        }
    }
    if (m_white) {
        glDeleteTextures(1, &m_white);
    }
}

GLuint Textures::white() {
    if (!m_white) {
        const unsigned char texel[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_white);
        glBindTexture(GL_TEXTURE_2D, m_white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        // GL's default minifying filter wants mipmaps; without them this texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return m_white;
}

const Texture& Textures::get(const std::string& name) {
    // The entry is made before loading, so a name that fails is neither read nor logged again. Map
    // entries do not move, so references handed out stay valid as others are added.
    auto [it, fresh] = m_loaded.try_emplace(name);
    if (!fresh) {
        return it->second;
    }
    Texture& t = it->second;
    const std::string file = (m_dir / (name + ".png")).string();
    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        engine::logWarning("texture '" + name + "': cannot read " + file + " (" +
                           (stbi_failure_reason() ? stbi_failure_reason() : "?") +
                           "), drawn in plain colour");
        return t;
    }
    // Steps through the alpha bytes only (3, 7, 11 and so on); 250 and up still counts as opaque.
    for (long i = 3; i < static_cast<long>(w) * h * 4; i += 4) {
        if (pixels[i] < 250) {
            t.alpha = true;
            break;
        }
    }
    // Pictures are drawn with v = 0 at their bottom row; GL's first row is t = 0.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // With an odd height the middle row stays put: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int y = 0; y < h / 2; ++y) {
        std::swap_ranges(pixels + y * row, pixels + (y + 1) * row, pixels + (h - 1 - y) * row);
    }
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}
