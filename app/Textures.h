#pragma once
// The world's surface pictures: data/textures/<name>.png, loaded on first
// use, mipmapped and repeating, kept for the session. A name with no
// readable picture is logged once and draws as plain colour.
#include "app/Gl.h"

#include <filesystem>
#include <map>
#include <string>

struct Texture {
    GLuint id = 0;      // 0: none, the mesh keeps its plain colour
    bool alpha = false; // has see-through texels (drawn with alpha-to-coverage)
};

class Textures {
public:
    explicit Textures(std::filesystem::path dir) : m_dir(std::move(dir)) {}
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    const Texture& get(const std::string& name);
    // A 1x1 white picture for meshes without one, so that one shader draws both.
    GLuint white();

private:
    std::filesystem::path m_dir;
    std::map<std::string, Texture> m_loaded;
    GLuint m_white = 0;
};
