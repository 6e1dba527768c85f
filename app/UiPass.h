#pragma once
// The interface pass: a UiMesh drawn over the frame with blending, one draw
// per batch, the font atlas and the pictures of data/ui as textures.
#include "app/Font.h"
#include "app/Gl.h"
#include "app/Shaders.h"
#include "app/UiDraw.h"

#include <filesystem>
#include <map>
#include <string>

class UiPass : public PictureSource {
public:
    UiPass() = default;
    ~UiPass() override;
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    bool init(bool gles, const Font& font, std::filesystem::path pictureDir, std::string& error);
    // uiSize: the interface's screen in its pixels; drawable: the window's.
    // Returns the number of draw calls.
    int draw(const UiMesh& mesh, glm::vec2 uiSize, glm::ivec2 drawable);

    int picture(const std::string& name) override;

private:
    ShaderProgram m_program;
    GLint m_uScreen = -1, m_uTexture = -1, m_uCoverage = -1;
    GLuint m_vao = 0, m_buffer = 0;
    GLuint m_fontTexture = 0;
    std::vector<GLuint> m_pictures;   // texture id n is m_pictures[n - 1]
    std::map<std::string, int> m_ids; // name -> id, 0 when there is no picture
    std::filesystem::path m_pictureDir;
};
