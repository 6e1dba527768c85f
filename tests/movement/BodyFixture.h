/*
 * Builds a scene in which a player carrying the movement scripts stands on a floor and is steered
 * by scripted touches on a look field, a run field and a joystick pad. A test calls build() once,
 * which fills the component pointers, then alternates touch calls with frames() and reads the
 * result from position() or the components. The constructor attaches the physics world and clears
 * the input state shared between tests; the destructor empties the scene before that world is
 * destroyed.
 */
#pragma once
// The player's body in a small physics world, with the touch controls on a
// 1920x1080 canvas (one canvas unit per pixel).
#include "core/PlayerInformation.h"
#include "core/TutorialController.h"
#include "engine/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/text/records.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "movement/JoystickWithRunField.h"
#include "movement/PelloCameraRotation.h"
#include "movement/PelloJump.h"
#include "movement/PelloLadderMovement.h"
#include "movement/PelloMovement.h"
#include "movement/PelloPushObject.h"
#include "movement/PelloSit.h"
#include "movement/RunField.h"
#include "movement/TouchField.h"
#include "services/AnalyticsFunc.h"
#include "support/GameFixture.h"

using engine::GameObject;

class BodyFixture : public GameFixture {
protected:
    static constexpr float kDt = 1.f / 50.f; // one physics step per frame

    BodyFixture() {
        rt.addSystem(&physicsWorld);
        // These two belong to no single object, so values left by an earlier test in the same
        // process would otherwise steer this player from its first frame.
        Pello::Joystick::InputV = glm::vec2(0.f);
        Pello::RunField::inRunField = false;
    }

    GameObject* solid(const char* name, glm::vec3 center, glm::vec3 size) {
        GameObject* o = scene.createObject(name);
        o->transform().localPosition = center;
        o->addComponent<engine::BoxCollider>()->size = size;
        return o;
    }

    // Both anchors sit on one point, the parent's (0, 0) corner, so pos is measured from there and
    // size does not depend on the parent's size.
    GameObject* uiElement(const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size) {
        GameObject* o = scene.createObject(name, parent);
        auto* r = o->addComponent<engine::RectTransform>();
        r->anchorMin = r->anchorMax = glm::vec2(0.f);
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return o;
    }

    // Everything created inside one batch, so that the scripts wake together
    // as they do in a scene build.
    void build(glm::vec3 playerAt = {0.f, 0.55f, 0.f}) {
        // Lives until build() returns, so the references assigned further down, even the last
        // ones, are in place before the scripts wake.
        engine::Scene::Batch batch(scene);
        solid("Floor", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f});
        GameObject* managers = scene.createObject("Managers");
        managers->addComponent<AnalyticsFunc>();
        info = managers->addComponent<PlayerInformation>();
        tutorial = managers->addComponent<TutorialController>();

        GameObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        auto* cr = canvas->addComponent<engine::RectTransform>();
        cr->anchorMin = {0.f, 0.f};
        cr->anchorMax = {1.f, 1.f};
        cr->sizeDelta = {0.f, 0.f};
        // Taken about its centre, this covers x 960 to 1920 and y 0 to 1080, half the canvas. The
        // run field (x 150 to 450, y 600 to 800) and the pad (x 200 to 400, y 200 to 400) stay
        // clear of it and of each other, so a touch meets one control.
        GameObject* look = uiElement("LookField", canvas, {1440.f, 540.f}, {960.f, 1080.f});
        look->addComponent<engine::Image>()->color = glm::vec4(0.f);
        touchField = look->addComponent<Pello::TouchField>();
        GameObject* runObj = uiElement("RunField", canvas, {300.f, 700.f}, {300.f, 200.f});
        runObj->addComponent<engine::Image>();
        runObj->addComponent<engine::Outline>();
        runField = runObj->addComponent<Pello::RunField>();
        GameObject* pad = uiElement("Pad", canvas, {300.f, 300.f}, {200.f, 200.f});
        auto* padImage = pad->addComponent<engine::Image>();
        GameObject* knob = uiElement("Knob", pad, {0.f, 0.f}, {80.f, 80.f});
        auto* knobImage = knob->addComponent<engine::Image>();
        // The knob lies over the pad and would otherwise take the touches meant for it.
        knobImage->raycastTarget = false;
        // Replaces the corner anchors set by uiElement(), so that the knob's position (0, 0) means
        // the middle of the pad.
        knob->getComponent<engine::RectTransform>()->anchorMin = glm::vec2(0.5f);
        knob->getComponent<engine::RectTransform>()->anchorMax = glm::vec2(0.5f);
        joystick = pad->addComponent<Pello::JoystickWithRunField>();
        joystick->joystick = padImage;
        joystick->handle = knobImage;
        joystick->runField = runField;

        player = scene.createObject("Player");
        player->setTag("Player");
        player->setLayer(GameObject::kIgnoreRaycastLayer);
        player->transform().localPosition = playerAt;
        cc = player->addComponent<engine::CharacterController>();
        cc->height = 1.f;
        cc->radius = 0.3f;
        body = player->addComponent<Pello::PelloMovement>();
        // Set here so that the distances a test expects do not hang on the component's own
        // defaults.
        body->walkSpeed = 3.f;
        body->runSpeed = 6.f;
        body->gravity = 20.f;
        body->sensivity = 10.f;
        body->player = player;
        jump = player->addComponent<Pello::PelloJump>();
        jump->jumpForce = 6.f;
        sit = player->addComponent<Pello::PelloSit>();
        push = player->addComponent<Pello::PelloPushObject>();
        ladder = player->addComponent<Pello::PelloLadderMovement>();
        GameObject* pivot = scene.createObject("CameraPivot", player);
        // Relative to the player, so the pivot moves with it: at the default start its height is
        // 0.55 + 0.35 = 0.9.
        pivot->transform().localPosition = {0.f, 0.35f, 0.f};
        camera = pivot->addComponent<Pello::PelloCameraRotation>();
        camera->controller = body;
        body->cameraVert = pivot;
        // Joined last because the touch field is created before the body and the camera exist.
        touchField->dd = body;
        touchField->jj = camera;
    }

    // The clearing has to happen in this body: physicsWorld is destroyed right after it, and the
    // base fixture later still.
    ~BodyFixture() override {
        // Colliders leave the world while it still exists.
        scene.registerScene(-1, [](engine::Scene&) {});
        scene.loadNow(-1);
    }

    // At 1/50 s a frame, frames(50) is one second of game time.
    void frames(int n) { step(n, kDt); }
    glm::vec3 position() const { return player->transform().position(); }

    // Presses, drags and lifts a finger over frames.
    void touchDown(int id, glm::vec2 p) { scripted.next(engine::InputEvent::touchDown(id, p)); }
    void touchMove(int id, glm::vec2 p) { scripted.next(engine::InputEvent::touchMove(id, p)); }
    void touchUp(int id) { scripted.next(engine::InputEvent::touchUp(id)); }

    engine::PhysicsWorld physicsWorld;
    // This and the pointers below are null until build() runs. They do not own their objects,
    // which belong to the scene and go when it is unloaded.
    GameObject* player = nullptr;
    engine::CharacterController* cc = nullptr;
    Pello::PelloMovement* body = nullptr;
    Pello::PelloJump* jump = nullptr;
    Pello::PelloSit* sit = nullptr;
    Pello::PelloPushObject* push = nullptr;
    Pello::PelloLadderMovement* ladder = nullptr;
    Pello::PelloCameraRotation* camera = nullptr;
    Pello::TouchField* touchField = nullptr;
    Pello::RunField* runField = nullptr;
    Pello::JoystickWithRunField* joystick = nullptr;
    PlayerInformation* info = nullptr;
    TutorialController* tutorial = nullptr;
};
