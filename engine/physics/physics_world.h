#pragma once
// The physics of one runtime: colliders, rigid bodies, character controllers,
// ray casts, and trigger / contact reports. Add it to the runtime as a frame
// system; it must exist before the colliders are switched on, and it must
// outlive the frames it is stepped in. Scripts reach it through physics().
//
// Each physics step reads the placements that changed (see Collider), advances the bodies by
// exactly the fixed interval, writes the bodies' placements back to their
// objects, and works out which pairs touch. The reports go out after the step.
//
// Ray casts see colliders where the last step (or syncTransforms, or a
// controller's move) put them. They hit triggers by default, since the game
// finds water by casting up at trigger-like surfaces; pass TriggerQuery::Ignore
// to see through them. A ray that starts inside a collider does not hit it.
#include "engine/physics/physics_listener.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/runtime.h"

#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

namespace engine {

class Collider;
class CharacterController;
class Rigidbody;
class Transform;

// One bit per object layer (GameObject::layer(), 0..31).
constexpr int kAllLayers = ~0;
constexpr int kDefaultRaycastLayers = ~(1 << GameObject::kIgnoreRaycastLayer);

enum class TriggerQuery { Hit, Ignore };

struct RaycastHit {
    Ref<Collider> collider; // none after a miss
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f; // 0 after a miss

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

class PhysicsWorld : public FrameSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The newest world still alive, or null.
    static PhysicsWorld* current();

    // For rigid bodies (controllers have no gravity of their own).
    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& gravity);

    // First hit within maxDistance along direction (need not be unit length).
    // On a miss, hit is reset and the result is false.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit& hit, int layerMask = kDefaultRaycastLayers,
                 TriggerQuery triggers = TriggerQuery::Hit) const;
    // Every collider the ray crosses, nearest first, each once.
    std::vector<RaycastHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       int layerMask = kDefaultRaycastLayers,
                                       TriggerQuery triggers = TriggerQuery::Hit) const;

    // Reads the placements changed since the last step now; each step does this
    // first. Call it when a ray must see a transform changed since the step.
    void syncTransforms();

    // One fixed step of dt seconds, and the delivery of its reports.
    void step(float dt);
    void deliverReports();

    void physicsStep(Runtime&, float dt) override { step(dt); }
    void physicsReports(Runtime&) override { deliverReports(); }

    std::size_t colliderCount() const; // colliders in the world now

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    struct SweepHit {
        Collider* collider = nullptr;
        float distance = 0.f;
        glm::vec3 point{0.f};
        glm::vec3 normal{0.f};
    };

    void attach(Collider& collider);
    void detach(Collider& collider);
    void attach(Rigidbody& body);
    // Without restoring, the body's colliders simply leave too (the object is
    // going away).
    void detach(Rigidbody& body, bool restoreColliders = true);

    // Character controller support: the capsule to its current fields, a
    // sweep of it (inflated by the skin) that skips its own object and
    // triggers, the push that takes it out of what it overlaps, placing it.
    void prepareController(CharacterController& controller);
    bool sweepController(const CharacterController& controller, const glm::vec3& from,
                         const glm::vec3& motion, SweepHit& hit) const;
    glm::vec3 controllerPushOut(const CharacterController& controller,
                                const glm::vec3& center) const;
    void placeController(CharacterController& controller, const glm::vec3& center);
    // What one move touched; these are its contacts at the next step.
    void noteControllerMove(CharacterController& controller, const std::vector<SweepHit>& touches);
    // A move's outcome: where it ended, its flags, and the first touch of
    // each collider it touched, in order.
    struct MoveOutcome {
        struct Touch {
            SweepHit hit;
            glm::vec3 dir{0.f};
            float length = 0.f;
        };
        glm::vec3 pos{0.f};
        int flags = 0;
        std::vector<Touch> touches;
    };
    // A controller asking for the same move from the same place as last time
    // gets the same outcome while nothing it could meet came, went or moved
    // within `reach` of its capsule: resting ones cost no queries.
    bool repeatMove(const CharacterController& controller, const glm::vec3& start,
                    const glm::vec3& motion, float reach, MoveOutcome& out) const;
    void keepMove(CharacterController& controller, const glm::vec3& start, const glm::vec3& motion,
                  float reach, int flagsBefore, const MoveOutcome& outcome);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    PhysicsWorld* m_previous = nullptr;
};

// The current runtime's physics world.
PhysicsWorld& physics();

} // namespace engine
