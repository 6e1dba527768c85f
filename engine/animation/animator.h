#pragma once
// A state machine per object that plays simple procedural poses.
//
// Parameters (float, int, bool, trigger) drive transitions between named
// states. Each state has a length in seconds, loops or holds its last pose,
// and moves its object relative to the rest pose captured at start: keyframed
// local position and Euler rotation offsets, plus an optional sine bob. A
// blend state mixes child motions by a float parameter. Events at given times
// of a state call handlers added by scripts and every enabled component on
// the same object that implements AnimationEventReceiver.
//
// Timing: the Animator advances in lateUpdate, after every script's update,
// so parameters set in a frame act in that frame. It advances by the scaled
// frame time times `speed` times the state's speed; at time scale 0 nothing
// happens (no transition, no event, no pose change). Each frame: at most one
// transition is taken (from-any transitions first, then the current state's,
// each in listed order), then the current state advances, fires its events
// and writes the pose.
//
// Times of keys and events are seconds of the state's own time (0..length);
// exit times are normalised (1 = one pass; a looping state counts passes, so
// 2.5 is half way through its third). An event fires once each time the
// state's time passes it, also when one frame jumps over it, and again on
// every loop. Events at time 0 fire on the first advance after entering.
//
// Parts: a motion may also carry tracks for descendants of the Animator's
// object, so one Animator moves a whole model (legs, head, body) from the
// same parameters. A track names its part by a descendant's name (the first
// one found, depth first) or by a path of child names ("Body/Head"); parts
// are looked up and their rest poses taken at start, and a name that finds
// nothing is warned about once and skipped. A part's offsets mix, fade and
// blend with the state's like the object's own.
//
// Pose ownership: the Animator writes its object's local position only if
// some state animates position, and its local rotation only if some state
// animates rotation; an object with no tracks at all is never moved. The same
// holds for each part, and a state without a track for a part holds that
// part at its rest pose.
//
// Scene data (fields of the "Animator" component):
//   { "type": "Animator",
//     "defaultState": "Idle",                  first state when empty
//     "speed": 1,
//     "floatParameters": [ { "name": "Move", "value": 0 } ],
//     "intParameters":   [ { "name": "Stage", "value": 0 } ],
//     "boolParameters":  [ { "name": "open", "value": false } ],
//     "triggers":        [ "hit" ],
//     "states": [ { "name": "Swing", "length": 0.5, "loop": false, "speed": 1,
//                   "positionKeys": [ { "time": 0, "value": [0, 0, 0] }, ... ],
//                   "rotationKeys": [ { "time": 0.25, "value": [-60, 0, 0] } ],
//                   "bobAmplitude": [0, 0.05, 0], "bobRotation": [0, 0, 0],
//                   "bobFrequency": 2,
//                   "tracks": [ { "target": "LegL1" | "Body/Head",
//                                 <the key and bob fields above> } ],
//                   "blendParameter": "Move",   with "motions", a blend state:
//                   "motions": [ { "threshold": 0, <the track fields above> } ],
//                   "events": [ { "name": "UseTools", "time": 0.25 } ] } ],
//     "transitions": [ { "from": "Idle" | "*", "to": "Swing",
//                        "conditions": [ { "parameter": "hit", "mode": "trigger" } ],
//                        "hasExitTime": false, "exitTime": 1, "duration": 0.1 } ] }
// Condition modes: "greater", "less" (float or int against "threshold"),
// "equals", "notEquals" (int against "threshold" rounded), "true", "false"
// (bool), "trigger" (consumed when its transition is taken). A bob adds
// amplitude * sin(2 pi frequency t) to position and rotation.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldVisitor;

// Implemented by components that want the events of the Animator on their
// object, so that scene data can bind events without code.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(std::string_view name) = 0;
};

struct AnimationKey {
    float time = 0.f; // seconds of the state's time
    glm::vec3 value{0.f};
    void fields(FieldVisitor& v);
};

// Offsets of one object from its rest pose over a state's time.
struct AnimationCurves {
    std::vector<AnimationKey> positionKeys; // local position offset
    std::vector<AnimationKey> rotationKeys; // local Euler offset, degrees
    glm::vec3 bobAmplitude{0.f};            // position
    glm::vec3 bobRotation{0.f};             // Euler degrees
    float bobFrequency = 0.f;               // cycles per second
    void curveFields(FieldVisitor& v);      // listed inline in the owner's record
};

// The curves of a descendant of the Animator's object.
struct AnimationTrack : AnimationCurves {
    std::string target; // a descendant's name, or a path of child names
    void fields(FieldVisitor& v);
};

// The Animator's own object's curves and those of its parts.
struct AnimationMotion : AnimationCurves {
    std::vector<AnimationTrack> tracks;
    void trackFields(FieldVisitor& v); // listed inline in the owner's record
};

struct BlendMotion {
    float threshold = 0.f;
    AnimationMotion motion;
    void fields(FieldVisitor& v);
};

struct AnimationEvent {
    std::string name;
    float time = 0.f; // seconds of the state's time
    void fields(FieldVisitor& v);
};

struct AnimationState {
    std::string name;
    float length = 1.f; // seconds
    bool loop = false;
    float speed = 1.f;
    AnimationMotion motion;
    std::string blendParameter; // a float; with motions, this is a blend state
    std::vector<BlendMotion> motions;
    std::vector<AnimationEvent> events;
    void fields(FieldVisitor& v);
};

struct AnimationCondition {
    std::string parameter;
    std::string mode; // greater, less, equals, notEquals, true, false, trigger
    float threshold = 0.f;
    void fields(FieldVisitor& v);
};

struct AnimationTransition {
    static constexpr const char* kAnyState = "*";
    std::string from; // a state name, or kAnyState
    std::string to;
    std::vector<AnimationCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f; // normalised
    float duration = 0.f; // cross-fade, seconds
    void fields(FieldVisitor& v);
};

struct FloatParameter {
    std::string name;
    float value = 0.f;
    void fields(FieldVisitor& v);
};
struct IntParameter {
    std::string name;
    int value = 0;
    void fields(FieldVisitor& v);
};
struct BoolParameter {
    std::string name;
    bool value = false;
    void fields(FieldVisitor& v);
};

// The whole description of a state machine; scene data or code fills it.
struct AnimatorController {
    std::string defaultState;
    std::vector<FloatParameter> floatParameters;
    std::vector<IntParameter> intParameters;
    std::vector<BoolParameter> boolParameters;
    std::vector<std::string> triggers;
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
};

class Animator : public Script<Animator> {
public:
    Animator();
    explicit Animator(AnimatorController controller);
    // A copy takes the description and speed; play state and handlers stay.
    Animator(const Animator& other);
    ~Animator() override;

    // Read once, on first use or at start, whichever comes first.
    AnimatorController controller;
    float speed = 1.f;

    // Unknown names and parameters of another type are ignored, with one log
    // line per name; getters then read 0 / false.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setInt(std::string_view name, int value);
    int getInt(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name) const;

    // Switches at once (no fade) and restarts the state, also the current one.
    void play(std::string_view stateName);
    const std::string& currentStateName() const; // "" with no states
    float normalizedTime() const;                // passes counted for loops
    bool isInState(std::string_view stateName) const;
    bool inTransition() const; // a cross-fade is running

    // Handlers run in the order added, before the receivers. With an owner,
    // the handler is dropped once the owner is destroyed.
    int addEventHandler(std::string name, std::function<void()> handler, Object* owner = nullptr);
    void removeEventHandler(int id);

    // The pose that offsets are applied to; taken at start.
    void captureRestPose();

    void start() override;
    void lateUpdate() override;
    void fields(FieldVisitor& v) override;

    struct Machine;

private:
    Machine& machine() const;
    void advance(float dt);
    void fireEvents(const AnimationState& s, double t0, double t1, bool fresh);
    bool fire(const std::string& name);
    bool running() const;
    void applyPose();

    mutable std::unique_ptr<Machine> m_machine;
};

} // namespace engine
