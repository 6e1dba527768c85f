/*
 * Turns SDL events into calls on an InputTranslator, which gathers them until poll() takes them
 * out for a frame. handle() does the sorting: it drops the mouse events SDL makes up from touches,
 * renames keys and buttons, scales stick values and passes the rest on as plain numbers. The
 * translator reaches back to the window and the mouse only through the functions given to it in
 * the constructor. Open controllers are kept here by instance id, and they are closed when they
 * are unplugged or when the input source goes.
 */
#include "app/SdlInput.h"

#include "app/Window.h"

#include <SDL.h>

using engine::Key;

// Letters, the digits 1 to 9 and F1 to F12 are mapped by their distance from the start of the run,
// so Key must list them in the same unbroken order as SDL: SDL_SCANCODE_C is 2 past A and becomes
// Key::A + 2. Scancodes name a position on the keyboard, not the letter printed there, so the
// result does not depend on the user's layout.
engine::Key keyFromScancode(int scancode) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    }
    switch (sc) {
    // SDL puts 0 after 9, not before 1, so it falls outside the run handled above.
    case SDL_SCANCODE_0:
        return Key::Digit0;
    case SDL_SCANCODE_LEFT:
        return Key::Left;
    case SDL_SCANCODE_RIGHT:
        return Key::Right;
    case SDL_SCANCODE_UP:
        return Key::Up;
    case SDL_SCANCODE_DOWN:
        return Key::Down;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_AC_BACK: // what SDL makes of a phone's back button
        return Key::Back;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_DELETE:
        return Key::Delete;
    case SDL_SCANCODE_INSERT:
        return Key::Insert;
    case SDL_SCANCODE_HOME:
        return Key::Home;
    case SDL_SCANCODE_END:
        return Key::End;
    case SDL_SCANCODE_PAGEUP:
        return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
        return Key::PageDown;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
        return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
        return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
        return Key::RightAlt;
    case SDL_SCANCODE_MINUS:
        return Key::Minus;
    case SDL_SCANCODE_EQUALS:
        return Key::Equals;
    case SDL_SCANCODE_COMMA:
        return Key::Comma;
    case SDL_SCANCODE_PERIOD:
        return Key::Period;
    case SDL_SCANCODE_SLASH:
        return Key::Slash;
    case SDL_SCANCODE_SEMICOLON:
        return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return Key::Quote;
    case SDL_SCANCODE_LEFTBRACKET:
        return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH:
        return Key::Backslash;
    case SDL_SCANCODE_GRAVE:
        return Key::Backquote;
    default:
        return Key::None;
    }
}

// The order of the functions must match the translator's own fields. The window is captured by
// reference and asked anew at each call, so it has to outlive this object, and a resize needs no
// update here.
SdlInput::SdlInput(const Window& window, std::function<glm::vec2(glm::vec2)> lookPoint)
    : m_translator({[&window] { return window.drawableSize(); },
                    [&window] { return window.windowSize(); },
                    [](bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); },
                    [] {
                        int x = 0, y = 0;
                        SDL_GetMouseState(&x, &y);
                        return glm::vec2(static_cast<float>(x), static_cast<float>(y));
                    },
                    std::move(lookPoint)}) {}

SdlInput::~SdlInput() {
    // Relative mouse mode belongs to SDL as a whole, not to this object: left on, the pointer
    // would stay hidden and captured after a look drag that was cut short.
    if (m_translator.looking()) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    for (auto& [id, pad] : m_controllers) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    }
}

void SdlInput::handle(const SDL_Event& e) {
    InputTranslator& t = m_translator;
    auto at = [](int x, int y) { return glm::vec2(static_cast<float>(x), static_cast<float>(y)); };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Key repeats arrive as further key-down events; the flag lets the translator tell them
        // from a first press.
        t.key(keyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    case SDL_MOUSEMOTION:
        // SDL also reports touches as mouse events under this id. The finger events below already
        // carry them, so letting these through would count each touch twice.
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            t.mouseMotion(at(e.motion.x, e.motion.y), at(e.motion.xrel, e.motion.yrel));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID) {
            // Buttons are numbered 1 left, 2 middle, 3 right; the others, such as the side
            // buttons, all become 0.
            const int b = e.button.button == SDL_BUTTON_LEFT     ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                          : e.button.button == SDL_BUTTON_RIGHT  ? 3
                                                                 : 0;
            t.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, at(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) {
            // With a flipped ("natural") wheel SDL reports the opposite sign, so (0, 1) is turned
            // back into (0, -1).
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            t.wheel(flip * at(e.wheel.x, e.wheel.y));
        }
        break;
    case SDL_FINGERDOWN:
        // Finger positions come as shares of the window, 0 to 1, unlike the mouse's window
        // coordinates, and are passed on unscaled.
        t.fingerDown(static_cast<long long>(e.tfinger.fingerId), {e.tfinger.x, e.tfinger.y});
        break;
    case SDL_FINGERMOTION:
        t.fingerMove(static_cast<long long>(e.tfinger.fingerId), {e.tfinger.x, e.tfinger.y});
        break;
    case SDL_FINGERUP:
        t.fingerUp(static_cast<long long>(e.tfinger.fingerId));
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            // The added event carries a device index, while the removed event and the map use the
            // instance id, so the id is asked from the opened pad.
            m_controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // A pad that was never opened here is not in the map, and its removal does not reach the
        // translator.
        if (auto it = m_controllers.find(e.cdevice.which); it != m_controllers.end()) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            m_controllers.erase(it);
            t.controllerRemoved();
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
            e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // The value runs from -32768 to 32767, so full right gives 1. No pad id is passed on:
            // the sticks and buttons of all open pads act as one.
            t.stick(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX,
                    static_cast<float>(e.caxis.value) / 32767.f);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) {
            t.jumpButton(e.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_WINDOWEVENT:
        // SIZE_CHANGED comes for each change of size, also those made by the program itself;
        // SDL_WINDOWEVENT_RESIZED would miss the latter.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            t.resized();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            t.focusLost();
        }
        break;
    default:
        break;
    }
}
