#pragma once
// The engine's input source in the window: SDL's events, translated by an
// InputTranslator, handed to the engine a frame at a time. Also opens and
// closes game controllers as they come and go.
#include "app/InputTranslator.h"

#include <map>

union SDL_Event;
class Window;

class SdlInput : public engine::InputSource {
public:
    // lookPoint: where a look drag starts, in the engine's screen pixels.
    SdlInput(const Window& window, std::function<glm::vec2(glm::vec2)> lookPoint);
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Takes one SDL event; events that are not input are left alone.
    void handle(const SDL_Event& event);
    InputTranslator& translator() { return m_translator; }

    void poll(engine::InputEvents& out, long long /*frame*/) override { m_translator.take(out); }

private:
    InputTranslator m_translator;
    std::map<int, void*> m_controllers; // joystick instance id -> SDL_GameController
};

// The engine key of an SDL scancode; Key::None for keys the game has no name for.
engine::Key keyFromScancode(int scancode);
