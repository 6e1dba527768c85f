#pragma once
// The interface as it is drawn and hit: every shown element of every root
// canvas and layer (see Canvas), back to front. Within a canvas a parent
// comes before its children and children in their order, so later siblings
// and deeper children are in front; a layer inside it is left out there and
// walked in its own turn. A Mask limits what its descendants show (and where
// they can be hit) to its own rectangle; a layer starts unclipped.
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace engine {

class Scene;
class GameObject;
class Canvas;

struct UiElement {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Rect rect;         // screen pixels
    Rect clip;         // screen pixels: where it may show and be hit
    float scale = 1.f; // screen pixels per canvas unit
};

void forEachUiElement(const Scene& scene, const std::function<void(const UiElement&)>& visit);

// Whether presses can land on the object: it carries an enabled Image with
// raycastTarget, or an enabled Text with raycastTarget.
bool isPointerTarget(const GameObject& object);

// The interface ray cast: every pointer target under a screen point,
// front-most first. A shown modal layer ends the list: its own targets under
// the point, then the layer's object itself wherever the point is, and
// nothing behind it.
std::vector<GameObject*> raycastUi(const Scene& scene, glm::vec2 screen);
std::vector<GameObject*> raycastUi(glm::vec2 screen); // the running scene

} // namespace engine
