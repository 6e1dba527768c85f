/*
 * Plays a state machine over the local position and rotation of an object and of named parts below
 * it. On first use the public controller is compiled into a private Machine, where names become
 * indices and faulty data is warned about and then corrected or skipped. Each advance() takes at
 * most one transition, moves the clock, fires the events passed and writes the pose on top of the
 * rest pose captured at start. Scripts steer it through parameters, which transitions and blends
 * read, or directly through play().
 */
#include "engine/animation/animator.h"

#include "engine/log.h"
#include "engine/scene/fields.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <set>
#include <utility>

namespace engine {

namespace {

// A looping state shorter than this would spin through thousands of passes
// in one frame; such data is a mistake, not an animation.
constexpr float kMinLoopLength = 1e-3f;
// Passes of a loop whose events one step fires at most; only a very fast
// speed on a very short loop reaches it.
constexpr long long kMaxPassesPerStep = 1000;

// Bool and Trigger are both kept in Param::b; a Trigger differs in that the transition it lets
// through clears it.
enum class ParamType { Float, Int, Bool, Trigger };

const char* typeName(ParamType t) {
    switch (t) {
    case ParamType::Float:
        return "float";
    case ParamType::Int:
        return "int";
    case ParamType::Bool:
        return "bool";
    case ParamType::Trigger:
        return "trigger";
    }
    return "?";
}

// Never marks a condition that failed to compile: it does not hold, so its transition cannot be
// taken.
enum class Mode { Greater, Less, Equals, NotEquals, True, False, Trigger, Never };

// An offset from the rest pose, not a place of its own. The position is added to the rest
// position, and euler, in degrees, becomes a rotation multiplied onto the rest rotation; all zeros
// means standing at rest.
struct Pose {
    glm::vec3 position{0.f};
    glm::vec3 euler{0.f};
};

// Offsets are mixed linearly, so a blend or a fade is a weighted sum of the
// motions' poses: each adds its share into one buffer.
void addScaled(Pose& into, const Pose& p, float w) {
    into.position += p.position * w;
    into.euler += p.euler * w;
}

// Needs keys sorted by time, which addStates and addSlot see to. Before the first key and after
// the last the end value holds; between two keys the mix is linear: with value 0 at time 0 and 10
// at time 2, t = 0.5 gives w = 0.25 and the value 2.5.
glm::vec3 sample(const std::vector<AnimationKey>& keys, float t) {
    if (keys.empty()) {
        return glm::vec3(0.f);
    }
    if (t <= keys.front().time) {
        return keys.front().value;
    }
    if (t >= keys.back().time) {
        return keys.back().value;
    }
    // The returns above leave t after the first key and before the last, so hi is neither begin()
    // nor end() and hi - 1 exists.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float x, const AnimationKey& k) { return x < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    const float w = span > 0.f ? (t - lo->time) / span : 1.f;
    return glm::mix(lo->value, hi->value, w);
}

// t: time within the pass (keys); unwrapped: time since entering (the bob,
// so that it runs on smoothly across loops).
Pose curvesPose(const AnimationCurves& m, float t, double unwrapped) {
    Pose p{sample(m.positionKeys, t), sample(m.rotationKeys, t)};
    if (m.bobFrequency != 0.f) {
        // Worked out in double because the time since entering keeps growing on a loop, and a
        // float would turn coarse. With a frequency of 0.5 and 0.5 seconds gone, the phase is a
        // quarter turn and the sine 1, so the full amplitude is added.
        const double phase = 2.0 * glm::pi<double>() * m.bobFrequency * unwrapped;
        const float s = static_cast<float>(std::sin(phase));
        p.position += m.bobAmplitude * s;
        p.euler += m.bobRotation * s;
    }
    return p;
}

// Tells whether a motion touches the channel at all. applyPose writes only channels that some
// motion moves, so that other code may set the rest; a bob with a frequency but no amplitude does
// not count.
bool movesPosition(const AnimationCurves& m) {
    return !m.positionKeys.empty() || (m.bobFrequency != 0.f && m.bobAmplitude != glm::vec3(0.f));
}
bool movesRotation(const AnimationCurves& m) {
    return !m.rotationKeys.empty() || (m.bobFrequency != 0.f && m.bobRotation != glm::vec3(0.f));
}

// Stable, so two keys at the same time keep their listed order. In the middle of a track such a
// pair makes a jump: the value runs up to the first and goes on from the second.
void sortKeys(AnimationCurves& m) {
    auto byTime = [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; };
    std::stable_sort(m.positionKeys.begin(), m.positionKeys.end(), byTime);
    std::stable_sort(m.rotationKeys.begin(), m.rotationKeys.end(), byTime);
}

// The first descendant of that name, depth first.
GameObject* findDescendant(const GameObject& root, std::string_view name) {
    for (GameObject* c : root.children()) {
        if (c->name() == name) {
            return c;
        }
        if (GameObject* d = findDescendant(*c, name)) {
            return d;
        }
    }
    return nullptr;
}

} // namespace

// Field lists of the records of scene data.

void AnimationKey::fields(FieldVisitor& v) {
    v.field("time", time);
    v.field("value", value);
}

// Called with the visitor of the record that holds the curves, so the keys lie flat beside that
// record's other fields and not in a nested one.
void AnimationCurves::curveFields(FieldVisitor& v) {
    v.field("positionKeys", positionKeys);
    v.field("rotationKeys", rotationKeys);
    v.field("bobAmplitude", bobAmplitude);
    v.field("bobRotation", bobRotation);
    v.field("bobFrequency", bobFrequency);
}

void AnimationTrack::fields(FieldVisitor& v) {
    v.field("target", target);
    curveFields(v);
}

void AnimationMotion::trackFields(FieldVisitor& v) {
    curveFields(v);
    v.field("tracks", tracks);
}

void BlendMotion::fields(FieldVisitor& v) {
    v.field("threshold", threshold);
    motion.trackFields(v);
}

void AnimationEvent::fields(FieldVisitor& v) {
    v.field("name", name);
    v.field("time", time);
}

// The state's own motion is listed flat beside its name and length. It is played only while
// motions is empty; otherwise addStatePose takes the blend motions in its place.
void AnimationState::fields(FieldVisitor& v) {
    v.field("name", name);
    v.field("length", length);
    v.field("loop", loop);
    v.field("speed", speed);
    motion.trackFields(v);
    v.field("blendParameter", blendParameter);
    v.field("motions", motions);
    v.field("events", events);
}

void AnimationCondition::fields(FieldVisitor& v) {
    v.field("parameter", parameter);
    v.field("mode", mode);
    v.field("threshold", threshold);
}

void AnimationTransition::fields(FieldVisitor& v) {
    v.field("from", from);
    v.field("to", to);
    v.field("conditions", conditions);
    v.field("hasExitTime", hasExitTime);
    v.field("exitTime", exitTime);
    v.field("duration", duration);
}

void FloatParameter::fields(FieldVisitor& v) {
    v.field("name", name);
    v.field("value", value);
}
void IntParameter::fields(FieldVisitor& v) {
    v.field("name", name);
    v.field("value", value);
}
void BoolParameter::fields(FieldVisitor& v) {
    v.field("name", name);
    v.field("value", value);
}

// The compiled controller and everything that changes while it plays.
struct Animator::Machine {
    // Only the member that matches type carries the value; the others stay at their defaults.
    struct Param {
        std::string name;
        ParamType type = ParamType::Float;
        float f = 0.f;
        int i = 0;
        bool b = false; // bools and triggers
    };
    // The defaults describe a condition that cannot hold, so one left half compiled blocks its
    // transition.
    struct Condition {
        int param = -1;
        Mode mode = Mode::Never;
        float threshold = 0.f;
    };
    struct Transition {
        int from = -1; // -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.f;
        float duration = 0.f;
    };
    // A descendant that tracks move.
    struct Part {
        std::string target;
        Ref<GameObject> object; // none until found at start
        // Read by findParts; the part's offsets are counted from here.
        glm::vec3 restPosition{0.f};
        glm::quat restRotation{1.f, 0.f, 0.f, 0.f};
        bool animatesPosition = false;
        bool animatesRotation = false;
    };
    struct Handler {
        int id = 0;
        std::string name;
        std::function<void()> fn;
        // Tells a handler given no owner from one whose owner is gone. Both have an empty owner
        // reference, but fire() drops only the second.
        bool owned = false;
        Ref<Object> owner;
    };

    AnimatorController desc; // own copy: later edits of the public one are not seen
    std::vector<Param> params;
    // The transparent std::less<> lets the lookups take a string_view without making a string for
    // each call.
    std::map<std::string, int, std::less<>> paramIndex;
    std::map<std::string, int, std::less<>> stateIndex;
    std::vector<int> blendParam; // per state, -1 when none
    std::vector<Transition> anyTransitions;
    std::vector<std::vector<Transition>> stateTransitions; // per source state
    bool animatesPosition = false;
    bool animatesRotation = false;
    std::vector<Part> parts;
    std::map<std::string, int, std::less<>> partIndex;
    // Motion slots: each state's motion, then its blend motions in order;
    // per slot, the part each track moves (-1: none).
    std::vector<int> stateSlot;
    // For example, three states with 0, 2 and 0 blend motions get stateSlot 0, 1 and 4: the second
    // state owns slot 1 for its own motion and slots 2 and 3 for its blends.
    std::vector<std::vector<int>> slotParts;

    int current = -1;
    double time = 0.0; // seconds since entering, unwrapped
    bool fresh = true; // events at time 0 not yet passed
    // Raised by every enter(), even into the same state. fireEvents compares it to notice a switch
    // that the state index alone would not show.
    unsigned generation = 0;
    unsigned paramsVersion = 0; // counts the parameter changes
    // Per state. A true entry keeps evaluateTransitions looking every frame, since the passing of
    // time alone can make such a transition ready.
    std::vector<bool> waitsForExit;
    // The last look at the transitions that found none to take.
    bool settled = false;
    int settledState = -1;
    unsigned settledGeneration = 0;
    unsigned settledParams = 0;

    // During a fade the outgoing side is either a state whose clock runs on (sourceState and
    // sourceTime) or, with sourceFrozen set, the poses in sourceSnapshot.
    bool fading = false;
    float fadeElapsed = 0.f;
    float fadeDuration = 0.f;
    bool sourceFrozen = false;
    std::vector<Pose> sourceSnapshot;
    int sourceState = -1;
    double sourceTime = 0.0;

    glm::vec3 restPosition{0.f};
    glm::quat restRotation{1.f, 0.f, 0.f, 0.f};
    // [0]: the Animator's object; [1 + i]: part i.
    std::vector<Pose> poseBuffer;
    // The rotations of poseBuffer, and what it was last worked out for: a
    // state held at its end (a shut door) shows the same pose every frame.
    std::vector<glm::quat> poseRotations;
    // Stays false through a fade, because the mix then also depends on the fade's progress, which
    // the three values below do not record.
    bool poseKnown = false;
    int poseState = -1;
    double poseTime = 0.0;
    float poseBlend = 0.f;

    // The blend parameter's value in the current state, 0 when none.
    float blendValue() const {
        const int bp = current >= 0 ? blendParam[static_cast<std::size_t>(current)] : -1;
        return bp >= 0 ? params[static_cast<std::size_t>(bp)].f : 0.f;
    }

    std::vector<Handler> handlers;
    int nextHandlerId = 1;
    std::set<std::string, std::less<>> warned;
    std::string owner; // object name, for log lines

    void warn(const std::string& line) const { logWarning("animator on '" + owner + "': " + line); }
    // One line per name, however often a script repeats the mistake.
    void warnOnce(std::string key, const std::string& line) {
        if (warned.insert(std::move(key)).second) {
            warn(line);
        }
    }

    // A wrong name or type gives null and a single warning. The setters then do nothing, and the
    // getters return 0 or false.
    Param* find(std::string_view name, ParamType type) {
        auto it = paramIndex.find(name);
        if (it == paramIndex.end()) {
            warnOnce("parameter:" + std::string(name), "no parameter '" + std::string(name) + "'");
            return nullptr;
        }
        Param& p = params[static_cast<std::size_t>(it->second)];
        if (p.type != type) {
            warnOnce("parameter:" + std::string(name), "'" + std::string(name) + "' is a " +
                                                           typeName(p.type) + " parameter, not a " +
                                                           typeName(type));
            return nullptr;
        }
        return &p;
    }

    const AnimationState& state(int i) const { return desc.states[static_cast<std::size_t>(i)]; }

    // Not wrapped on a loop: 2.5 seconds into a loop of 1 second gives 2.5, so an exit time of 2
    // waits for two full passes. A state of length 0 counts as finished from the start.
    double normalized() const {
        if (current < 0) {
            return 0.0;
        }
        const float length = state(current).length;
        return length > 0.f ? time / length : 1.0;
    }

    // The order of the steps matters: addStates looks up blend parameters, addTransitions looks up
    // parameters and states, and findExitWaits reads the compiled transitions. Corrections are
    // made in desc, so the source stays as it was given.
    void build(const AnimatorController& source, const std::string& objectName) {
        desc = source;
        owner = objectName;
        addParams();
        addStates();
        addTransitions();
        findExitWaits();
        // Without states current stays -1, on which advance() does nothing.
        current = desc.states.empty() ? -1 : 0;
        if (!desc.defaultState.empty()) {
            auto it = stateIndex.find(desc.defaultState);
            if (it != stateIndex.end()) {
                current = it->second;
            } else {
                warn("no default state '" + desc.defaultState + "'; starting in the first");
            }
        }
        time = 0.0;
        fresh = true;
    }

    // The first of a name wins across types as well: a bool named like a float is dropped, since
    // addParams lists the floats first.
    void addParam(const std::string& name, ParamType type, float f, int i, bool b) {
        if (name.empty() || paramIndex.contains(name)) {
            warn("parameter '" + name + "' is unnamed or listed twice; the later one is ignored");
            return;
        }
        paramIndex.emplace(name, static_cast<int>(params.size()));
        params.push_back({name, type, f, i, b});
    }

    void addParams() {
        for (const auto& p : desc.floatParameters) {
            addParam(p.name, ParamType::Float, p.value, 0, false);
        }
        for (const auto& p : desc.intParameters) {
            addParam(p.name, ParamType::Int, 0.f, p.value, false);
        }
        for (const auto& p : desc.boolParameters) {
            addParam(p.name, ParamType::Bool, 0.f, 0, p.value);
        }
        for (const auto& name : desc.triggers) {
            addParam(name, ParamType::Trigger, 0.f, 0, false);
        }
    }

    void addStates() {
        for (std::size_t si = 0; si < desc.states.size(); ++si) {
            AnimationState& s = desc.states[si];
            // A second state of the same name still gets its entry in every per-state list, so the
            // index si means the same state in all of them.
            if (!stateIndex.emplace(s.name, static_cast<int>(si)).second) {
                warn("state '" + s.name +
                     "' is listed twice; play() and transitions find the first");
            }
            if (s.length < 0.f) {
                warn("state '" + s.name + "' has a negative length; using 0");
                s.length = 0.f;
            }
            // Beyond sparing needless passes, this keeps the length of every loop above zero,
            // which the fmod in addStatePose and the divisions in fireEvents depend on. It must
            // follow the correction of negative lengths.
            if (s.loop && s.length < kMinLoopLength) {
                warn("looping state '" + s.name + "' is too short; it holds instead");
                s.loop = false;
            }
            if (s.speed < 0.f) {
                warn("state '" + s.name + "' has a negative speed; using 0");
                s.speed = 0.f;
            }
            sortKeys(s.motion);
            for (BlendMotion& m : s.motions) {
                sortKeys(m.motion);
            }
            // addStatePose looks for neighbours by rising threshold. The sort must come before
            // addSlot, because the slots are numbered in this order.
            std::stable_sort(s.motions.begin(), s.motions.end(),
                             [](const BlendMotion& a, const BlendMotion& b) {
                                 return a.threshold < b.threshold;
                             });
            stateSlot.push_back(static_cast<int>(slotParts.size()));
            addSlot(s.motion, s.name);
            for (BlendMotion& m : s.motions) {
                addSlot(m.motion, s.name);
            }
            // Events passed in one step then fire in order of time, and those at the same time in
            // their listed order.
            std::stable_sort(
                s.events.begin(), s.events.end(),
                [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            for (const AnimationEvent& e : s.events) {
                if (e.time < 0.f || e.time > s.length) {
                    warn("event '" + e.name + "' of state '" + s.name +
                         "' lies outside the state's length and never fires");
                }
            }
            // Left at -1 when the parameter is missing or not a float; addStatePose then uses the
            // first threshold as the value.
            int blend = -1;
            if (!s.motions.empty()) {
                auto it = paramIndex.find(s.blendParameter);
                if (it != paramIndex.end() &&
                    params[static_cast<std::size_t>(it->second)].type == ParamType::Float) {
                    blend = it->second;
                } else {
                    warn("blend state '" + s.name + "' needs a float parameter, not '" +
                         s.blendParameter + "'; it plays its first motion");
                }
            }
            blendParam.push_back(blend);
            // Gathered over all states, not kept for each: if one state moves the object, a state
            // without keys still writes the rest position and so brings it back.
            animatesPosition = animatesPosition || movesPosition(s.motion);
            animatesRotation = animatesRotation || movesRotation(s.motion);
            for (const BlendMotion& m : s.motions) {
                animatesPosition = animatesPosition || movesPosition(m.motion);
                animatesRotation = animatesRotation || movesRotation(m.motion);
            }
        }
        // Gives states without transitions an empty list, so evaluateTransitions can index by
        // current without a check.
        stateTransitions.resize(desc.states.size());
    }

    // Each track gets an entry, a skipped one -1, so that entry k of the slot always belongs to
    // m.tracks[k].
    void addSlot(AnimationMotion& m, const std::string& stateName) {
        std::vector<int> trackParts;
        for (AnimationTrack& t : m.tracks) {
            sortKeys(t);
            if (t.target.empty()) {
                warn("a track of state '" + stateName + "' names no part; it is skipped");
                trackParts.push_back(-1);
                continue;
            }
            // Tracks of different states with the same target share one Part. The size passed here
            // is the index a new part gets when it is pushed below; for a known target emplace
            // changes nothing and returns the old entry.
            auto [it, added] = partIndex.emplace(t.target, static_cast<int>(parts.size()));
            if (added) {
                parts.push_back({});
                parts.back().target = t.target;
            }
            Part& p = parts[static_cast<std::size_t>(it->second)];
            p.animatesPosition = p.animatesPosition || movesPosition(t);
            p.animatesRotation = p.animatesRotation || movesRotation(t);
            trackParts.push_back(it->second);
        }
        slotParts.push_back(std::move(trackParts));
    }

    // A target with a slash is handed whole to findChild from the Animator's object; a bare name
    // is searched for at any depth below it.
    void findParts(const GameObject& root) {
        for (Part& p : parts) {
            GameObject* o = p.target.find('/') != std::string::npos
                                ? root.findChild(p.target)
                                : findDescendant(root, p.target);
            // Stored even when null, so that applyPose passes over the part.
            p.object = o;
            if (!o) {
                warnOnce("part:" + p.target,
                         "no part '" + p.target + "' below it; its tracks are skipped");
                continue;
            }
            p.restPosition = o->transform().localPosition;
            p.restRotation = o->transform().localRotation;
        }
    }

    Condition compile(const AnimationCondition& c, const std::string& where) {
        // Starts out as Never with no parameter. Each early return below therefore yields a
        // condition that blocks its transition, where leaving the condition out would let the
        // transition through too easily.
        Condition out;
        out.threshold = c.threshold;
        auto it = paramIndex.find(c.parameter);
        if (it == paramIndex.end()) {
            warn(where + ": no parameter '" + c.parameter + "'; never taken");
            return out;
        }
        const ParamType type = params[static_cast<std::size_t>(it->second)].type;
        static const std::map<std::string, Mode, std::less<>> kModes = {
            {"greater", Mode::Greater},     {"less", Mode::Less}, {"equals", Mode::Equals},
            {"notEquals", Mode::NotEquals}, {"true", Mode::True}, {"false", Mode::False},
            {"trigger", Mode::Trigger}};
        auto m = kModes.find(c.mode);
        if (m == kModes.end()) {
            warn(where + ": unknown condition mode '" + c.mode + "'; never taken");
            return out;
        }
        // Which modes suit which type: greater and less take floats and ints, equality only ints,
        // true and false only bools, and trigger only triggers.
        bool fits = false;
        switch (m->second) {
        case Mode::Greater:
        case Mode::Less:
            fits = type == ParamType::Float || type == ParamType::Int;
            break;
        case Mode::Equals:
        case Mode::NotEquals:
            fits = type == ParamType::Int;
            break;
        case Mode::True:
        case Mode::False:
            fits = type == ParamType::Bool;
            break;
        case Mode::Trigger:
            fits = type == ParamType::Trigger;
            break;
        case Mode::Never:
            break;
        }
        if (!fits) {
            warn(where + ": '" + c.mode + "' does not apply to the " + typeName(type) +
                 " parameter '" + c.parameter + "'; never taken");
            return out;
        }
        out.param = it->second;
        out.mode = m->second;
        return out;
    }

    // Both lists keep the order of the data, and that order is the priority, as
    // evaluateTransitions takes the first one that is ready. A transition with an unknown end is
    // left out altogether.
    void addTransitions() {
        for (const AnimationTransition& t : desc.transitions) {
            const std::string where = "transition '" + t.from + "' -> '" + t.to + "'";
            Transition out;
            const bool any = t.from == AnimationTransition::kAnyState;
            if (!any) {
                auto from = stateIndex.find(t.from);
                if (from == stateIndex.end()) {
                    warn(where + ": no state '" + t.from + "'; ignored");
                    continue;
                }
                out.from = from->second;
            }
            auto to = stateIndex.find(t.to);
            if (to == stateIndex.end()) {
                warn(where + ": no state '" + t.to + "'; ignored");
                continue;
            }
            out.to = to->second;
            for (const AnimationCondition& c : t.conditions) {
                out.conditions.push_back(compile(c, where));
            }
            out.hasExitTime = t.hasExitTime;
            out.exitTime = t.exitTime;
            // A negative duration becomes 0, which enter() treats as a cut.
            out.duration = std::max(0.f, t.duration);
            if (any) {
                anyTransitions.push_back(std::move(out));
            } else {
                stateTransitions[static_cast<std::size_t>(out.from)].push_back(std::move(out));
            }
        }
    }

    bool holds(const Condition& c) const {
        if (c.param < 0) {
            return false;
        }
        const Param& p = params[static_cast<std::size_t>(c.param)];
        // Serves only Greater and Less, for which compile() lets in floats and ints.
        const float value = p.type == ParamType::Int ? static_cast<float>(p.i) : p.f;
        switch (c.mode) {
        case Mode::Greater:
            return value > c.threshold;
        case Mode::Less:
            return value < c.threshold;
        case Mode::Equals:
            // The threshold is a float even for an int parameter; rounding reads 2.9999 as 3,
            // where a cast would give 2.
            return p.i == static_cast<int>(std::lround(c.threshold));
        case Mode::NotEquals:
            return p.i != static_cast<int>(std::lround(c.threshold));
        case Mode::True:
        case Mode::Trigger:
            return p.b;
        case Mode::False:
            return !p.b;
        case Mode::Never:
            return false;
        }
        return false;
    }

    // Every condition must hold, and with none and no exit time the transition is ready at once.
    // On a state that does not loop normalized() stops at 1, so an exit time above 1 is not
    // reached there.
    bool ready(const Transition& t) const {
        if (t.hasExitTime && normalized() < t.exitTime) {
            return false;
        }
        for (const Condition& c : t.conditions) {
            if (!holds(c)) {
                return false;
            }
        }
        return true;
    }

    // Uses up only the triggers this transition names; others stay set for a later one. Clearing
    // them need not raise paramsVersion, because enter() raises generation and that already ends
    // the settled mark.
    void take(const Transition& t) {
        for (const Condition& c : t.conditions) {
            if (c.mode == Mode::Trigger) {
                params[static_cast<std::size_t>(c.param)].b = false;
            }
        }
        enter(t.to, t.duration);
    }

    // At most one transition per frame, so that a cycle of always-true
    // transitions cannot spin.
    void evaluateTransitions() {
        // Conditions read only parameters: with none set since a look that
        // found nothing to take, and no exit time to wait for, there is none.
        if (settled && settledState == current && settledGeneration == generation &&
            settledParams == paramsVersion && !waitsForExit[static_cast<std::size_t>(current)]) {
            return;
        }
        // These come first, so from any state wins over the current state's own transitions when
        // both are ready.
        for (const Transition& t : anyTransitions) {
            // From any state never re-enters the current one: a held bool
            // would restart it every frame.
            if (t.to != current && ready(t)) {
                take(t);
                return;
            }
        }
        for (const Transition& t : stateTransitions[static_cast<std::size_t>(current)]) {
            if (ready(t)) {
                take(t);
                return;
            }
        }
        // Reached only when nothing was ready. Until a parameter changes or a state is entered,
        // the same look would find the same, unless time counts.
        settled = true;
        settledState = current;
        settledGeneration = generation;
        settledParams = paramsVersion;
    }

    // Per state: whether a transition that may leave it waits for an exit time.
    void findExitWaits() {
        bool any = false;
        for (const Transition& t : anyTransitions) {
            any = any || t.hasExitTime;
        }
        // One from-any transition with an exit time makes all states wait, since it may leave
        // nearly any of them.
        waitsForExit.assign(desc.states.size(), any);
        for (std::size_t si = 0; si < stateTransitions.size(); ++si) {
            for (const Transition& t : stateTransitions[si]) {
                if (t.hasExitTime) {
                    waitsForExit[si] = true;
                }
            }
        }
        settled = false;
    }

    // Starts a state from its beginning, with a fade or, at 0, as a cut. The outgoing side has to
    // be recorded before current and time are overwritten below.
    void enter(int state, float fade) {
        if (fade > 0.f && current >= 0) {
            if (fading) {
                // Interrupted mid-fade: fade out of what is shown now.
                pose(sourceSnapshot);
                sourceFrozen = true;
            } else {
                // Kept as a state and its time, not as a still pose, so the outgoing motion plays
                // on while it fades; advance() moves sourceTime.
                sourceState = current;
                sourceTime = time;
                sourceFrozen = false;
            }
            fading = true;
            fadeElapsed = 0.f;
            fadeDuration = fade;
        } else {
            fading = false;
        }
        current = state;
        time = 0.0;
        fresh = true;
        ++generation;
    }

    // Time after advancing by d seconds of state time; holds at the end.
    double advanced(int state, double t, double d) const {
        // The parameter named state hides the member function of that name, hence this->.
        const AnimationState& s = this->state(state);
        t += d;
        // With length 1, t = 0.9 and d = 0.3 a held state stops at 1.0, while a loop goes on to
        // 1.2 and is wrapped only when it is sampled.
        return s.loop ? t : std::min(t, static_cast<double>(s.length));
    }

    // Adds w times the motion in slot to out.
    void addMotion(std::vector<Pose>& out, const AnimationMotion& m, int slot, float inPass,
                   double unwrapped, float w) const {
        // Saves sampling the curves of a motion that has no share, such as the entered state at
        // the very start of a fade.
        if (w == 0.f) {
            return;
        }
        addScaled(out[0], curvesPose(m, inPass, unwrapped), w);
        const std::vector<int>& trackParts = slotParts[static_cast<std::size_t>(slot)];
        for (std::size_t k = 0; k < m.tracks.size(); ++k) {
            if (const int part = trackParts[k]; part >= 0) {
                addScaled(out[static_cast<std::size_t>(part) + 1],
                          curvesPose(m.tracks[k], inPass, unwrapped), w);
            }
        }
    }

    // Adds this state's share w of the whole. A blend only splits that share between two motions,
    // so the weights of a fade between blend states still add up to 1.
    void addStatePose(std::vector<Pose>& out, int si, double t, float w) const {
        const AnimationState& s = state(si);
        float inPass = static_cast<float>(t);
        // Only loops are wrapped: 2.25 seconds into a loop of 1 second samples at 0.25. A held
        // state at its end has t equal to its length, and fmod would throw it back to the start.
        if (s.loop) {
            inPass = static_cast<float>(std::fmod(t, static_cast<double>(s.length)));
        }
        const int slot = stateSlot[static_cast<std::size_t>(si)];
        if (s.motions.empty()) {
            addMotion(out, s.motion, slot, inPass, t, w);
            return;
        }
        const int bp = blendParam[static_cast<std::size_t>(si)];
        const float x =
            bp >= 0 ? params[static_cast<std::size_t>(bp)].f : s.motions.front().threshold;
        const auto& ms = s.motions;
        // Below the first threshold the first motion plays alone. Its slot is slot + 1, because
        // slot itself is the state's own motion.
        if (x <= ms.front().threshold) {
            addMotion(out, ms.front().motion, slot + 1, inPass, t, w);
            return;
        }
        if (x >= ms.back().threshold) {
            addMotion(out, ms.back().motion, slot + static_cast<int>(ms.size()), inPass, t, w);
            return;
        }
        // Finds the two neighbours of x. With thresholds 0, 2 and 6 and x = 3, hi stops at 2 and
        // wb is (3 - 2) / 4 = 0.25, so the motion at 2 gets 0.75 of w and the one at 6 gets 0.25.
        std::size_t hi = 1;
        while (ms[hi].threshold < x) {
            ++hi;
        }
        const BlendMotion& a = ms[hi - 1];
        const BlendMotion& b = ms[hi];
        const float span = b.threshold - a.threshold;
        const float wb = span > 0.f ? (x - a.threshold) / span : 1.f;
        // The blend motions begin at slot + 1, so motion hi - 1 has the slot slot + hi.
        addMotion(out, a.motion, slot + static_cast<int>(hi), inPass, t, w * (1.f - wb));
        addMotion(out, b.motion, slot + static_cast<int>(hi) + 1, inPass, t, w * wb);
    }

    // The pose shown now, into out ([0] the object, [1 + i] part i).
    void pose(std::vector<Pose>& out) const {
        out.assign(parts.size() + 1, Pose{});
        if (!fading) {
            addStatePose(out, current, time, 1.f);
            return;
        }
        // The share of the entered state: 0.1 seconds into a fade of 0.4 gives 0.25, which leaves
        // 0.75 to the source.
        const float w = fadeDuration > 0.f ? std::min(1.f, fadeElapsed / fadeDuration) : 1.f;
        if (sourceFrozen) {
            for (std::size_t i = 0; i < out.size() && i < sourceSnapshot.size(); ++i) {
                addScaled(out[i], sourceSnapshot[i], 1.f - w);
            }
        } else {
            addStatePose(out, sourceState, sourceTime, 1.f - w);
        }
        addStatePose(out, current, time, w);
    }
};

Animator::Animator() = default;
Animator::Animator(AnimatorController c) : controller(std::move(c)) {}
// Takes the data but not the Machine, so a copy builds its own on first use: it begins in the
// default state, with the listed parameter values and no handlers.
Animator::Animator(const Animator& other)
    : Script<Animator>(other), controller(other.controller), speed(other.speed) {}
// Defined here because Machine is a complete type only in this file, and the member that holds it
// must be able to destroy it.
Animator::~Animator() = default;

// Built on first use and not in start(), so another script may set parameters or add handlers
// before this component has started. The getters come through here too, so even a const call can
// do the building.
Animator::Machine& Animator::machine() const {
    if (!m_machine) {
        m_machine = std::make_unique<Machine>();
        m_machine->build(controller, gameObject().name());
    }
    return *m_machine;
}

void Animator::setFloat(std::string_view name, float value) {
    Machine& m = machine();
    if (Machine::Param* p = m.find(name, ParamType::Float)) {
        // Counted only when the value differs, and so compared before it is assigned. A script
        // that sets the same value every frame then does not force a new look at the transitions.
        m.paramsVersion += p->f != value ? 1u : 0u;
        p->f = value;
    }
}
float Animator::getFloat(std::string_view name) const {
    const Machine::Param* p = machine().find(name, ParamType::Float);
    return p ? p->f : 0.f;
}
void Animator::setInt(std::string_view name, int value) {
    Machine& m = machine();
    if (Machine::Param* p = m.find(name, ParamType::Int)) {
        m.paramsVersion += p->i != value ? 1u : 0u;
        p->i = value;
    }
}
int Animator::getInt(std::string_view name) const {
    const Machine::Param* p = machine().find(name, ParamType::Int);
    return p ? p->i : 0;
}
void Animator::setBool(std::string_view name, bool value) {
    Machine& m = machine();
    if (Machine::Param* p = m.find(name, ParamType::Bool)) {
        m.paramsVersion += p->b != value ? 1u : 0u;
        p->b = value;
    }
}
bool Animator::getBool(std::string_view name) const {
    const Machine::Param* p = machine().find(name, ParamType::Bool);
    return p && p->b;
}
// Stays set until a transition that asks for it is taken or resetTrigger() clears it; setting it
// twice before then counts as once.
void Animator::setTrigger(std::string_view name) {
    Machine& m = machine();
    if (Machine::Param* p = m.find(name, ParamType::Trigger)) {
        m.paramsVersion += p->b != true ? 1u : 0u;
        p->b = true;
    }
}
void Animator::resetTrigger(std::string_view name) {
    Machine& m = machine();
    if (Machine::Param* p = m.find(name, ParamType::Trigger)) {
        m.paramsVersion += p->b != false ? 1u : 0u;
        p->b = false;
    }
}
// Answers for a parameter of whatever type and, unlike the getters, logs nothing when there is
// none.
bool Animator::hasParameter(std::string_view name) const {
    return machine().paramIndex.contains(name);
}

// Cuts to the state at time 0, ending a fade under way, and restarts it if it is already the
// current one. An unknown name is warned about once and leaves everything as it was.
void Animator::play(std::string_view stateName) {
    Machine& m = machine();
    auto it = m.stateIndex.find(stateName);
    if (it == m.stateIndex.end()) {
        m.warnOnce("state:" + std::string(stateName), "no state '" + std::string(stateName) + "'");
        return;
    }
    m.enter(it->second, 0.f);
}

const std::string& Animator::currentStateName() const {
    // Static, so the reference returned without a current state stays valid after the call.
    static const std::string kNone;
    const Machine& m = machine();
    return m.current >= 0 ? m.state(m.current).name : kNone;
}

// On a loop the whole part counts the finished passes and the fraction is the place within the
// present one.
float Animator::normalizedTime() const {
    return static_cast<float>(machine().normalized());
}

bool Animator::isInState(std::string_view stateName) const {
    const Machine& m = machine();
    return m.current >= 0 && m.state(m.current).name == stateName;
}

bool Animator::inTransition() const {
    return machine().fading;
}

// The id returned is what removeEventHandler takes; ids count up and are not reused after a
// removal. With an owner given, the handler stops being called once that owner is gone.
int Animator::addEventHandler(std::string name, std::function<void()> handler, Object* owner) {
    Machine& m = machine();
    Machine::Handler h;
    h.id = m.nextHandlerId++;
    h.name = std::move(name);
    h.fn = std::move(handler);
    h.owned = owner != nullptr;
    h.owner = owner;
    m.handlers.push_back(std::move(h));
    return m.handlers.back().id;
}

void Animator::removeEventHandler(int id) {
    auto& hs = machine().handlers;
    hs.erase(std::remove_if(hs.begin(), hs.end(), [id](const auto& h) { return h.id == id; }),
             hs.end());
}

// Whatever the local transforms are now becomes the base for all offsets, so a call while a pose
// is applied would take that pose in as the new rest.
void Animator::captureRestPose() {
    Machine& m = machine();
    m.restPosition = transform().localPosition;
    m.restRotation = transform().localRotation;
    m.findParts(gameObject());
}

void Animator::start() {
    captureRestPose();
}

void Animator::lateUpdate() {
    advance(time().deltaTime);
}

// Fills the public controller, which is compiled only once; the fields must be in before the first
// call that needs the Machine.
void Animator::fields(FieldVisitor& v) {
    v.field("defaultState", controller.defaultState);
    v.field("speed", speed);
    v.field("floatParameters", controller.floatParameters);
    v.field("intParameters", controller.intParameters);
    v.field("boolParameters", controller.boolParameters);
    v.field("triggers", controller.triggers);
    v.field("states", controller.states);
    v.field("transitions", controller.transitions);
}

// Transitions come first, so a state entered now already plays this frame's time. Events come
// before the pose, so when a handler calls play() the new state is shown in the same frame.
void Animator::advance(float dt) {
    Machine& m = machine();
    if (dt <= 0.f || m.current < 0) {
        return;
    }
    m.evaluateTransitions();

    const double scaled = static_cast<double>(dt) * std::max(0.f, speed);
    // Read after the transitions, which may have changed it.
    const int state = m.current;
    const AnimationState& s = m.state(state);
    const double t0 = m.time;
    // The speeds multiply: a frame of 0.02 seconds at Animator speed 2 and state speed 0.5 moves
    // the state by 0.02 seconds.
    const double t1 = m.advanced(state, t0, scaled * s.speed);
    const bool fresh = m.fresh;
    // Stored before the events fire, because a handler may enter a state and reset time and fresh;
    // writing them afterwards would undo that.
    m.time = t1;
    m.fresh = false;
    if (m.fading) {
        // The fade follows the Animator's speed but not the state's, so its length does not depend
        // on which state is entered.
        m.fadeElapsed += static_cast<float>(scaled);
        if (m.fadeElapsed >= m.fadeDuration) {
            m.fading = false; // the last step of a fade shows the target exactly
        } else if (!m.sourceFrozen) {
            // The outgoing state runs at its own speed and, if it does not loop, holds at its end.
            m.sourceTime =
                m.advanced(m.sourceState, m.sourceTime, scaled * m.state(m.sourceState).speed);
        }
    }
    fireEvents(s, t0, t1, fresh);
    applyPose();
}

// Events in (t0, t1], or [t0, t1] right after entering; pass by pass on a
// loop so that each pass fires them again. Stops once a handler switches the
// state, hides the object or destroys it.
void Animator::fireEvents(const AnimationState& s, double t0, double t1, bool fresh) {
    if (s.events.empty()) {
        return;
    }
    Machine& m = machine();
    const unsigned generation = m.generation;
    const double length = s.length;
    long long firstPass = 0;
    long long lastPass = 0;
    if (s.loop) {
        // With length 1, a step from 2.9 to 4.2 covers passes 2 to 4. An event at 0.5 is tried at
        // 2.5, 3.5 and 4.5, and only 3.5 lies within the step.
        firstPass = static_cast<long long>(std::floor(t0 / length));
        lastPass = static_cast<long long>(std::floor(t1 / length));
        // When a step spans more than this, the earliest passes give up their events and the
        // latest keep theirs.
        firstPass = std::max(firstPass, lastPass - kMaxPassesPerStep);
    }
    // The controller copy never changes after it is built, so s stays valid
    // whatever the handlers do.
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        const double base = s.loop ? static_cast<double>(pass) * length : 0.0;
        for (const AnimationEvent& e : s.events) {
            const double at = base + e.time;
            // Leaving out t0 keeps an event that fell exactly on the end of the last step from
            // firing twice; just after entering t0 is let in, so that an event at time 0 fires. A
            // state held at its end has t0 equal to t1 and fires nothing more.
            if ((fresh ? at < t0 : at <= t0) || at > t1) {
                continue;
            }
            if (!fire(e.name) || m.generation != generation) {
                return;
            }
        }
    }
}

// False once a listener has destroyed or hidden the object: it hears nothing
// more this frame.
bool Animator::fire(const std::string& name) {
    Machine& m = machine();
    bool heard = false;
    // Ids are gathered first because a handler may add or remove others while it runs, which would
    // upset a walk through the list. One added during this call is first heard at the next event.
    std::vector<int> ids;
    for (const auto& h : m.handlers) {
        if (h.name == name) {
            ids.push_back(h.id);
        }
    }
    for (int id : ids) {
        // Looked up again each time: an earlier handler may have removed it.
        auto it = std::find_if(m.handlers.begin(), m.handlers.end(),
                               [id](const auto& h) { return h.id == id; });
        if (it == m.handlers.end()) {
            continue;
        }
        // The handler had an owner and that owner is gone: it is dropped here, when its event next
        // comes up, without being called.
        if (it->owned && !it->owner) {
            m.handlers.erase(it);
            continue;
        }
        std::function<void()> fn = it->fn; // the list may change during the call
        heard = true;
        fn();
        // Checked after each call, since any handler may have hidden or destroyed the object.
        if (!running()) {
            return false;
        }
    }
    const std::vector<AnimationEventReceiver*> receivers =
        gameObject().getComponents<AnimationEventReceiver>();
    for (AnimationEventReceiver* r : receivers) {
        auto* c = dynamic_cast<Component*>(r);
        if (!c || !c->isActiveAndEnabled()) {
            continue;
        }
        // Still there? An earlier receiver may have destroyed it.
        const auto now = gameObject().getComponents<AnimationEventReceiver>();
        if (std::find(now.begin(), now.end(), r) == now.end()) {
            continue;
        }
        heard = true;
        r->onAnimationEvent(name);
        if (!running()) {
            return false;
        }
    }
    // Logged once per event name. The prefix keeps the key apart from those of parameters, states
    // and parts in the same set.
    if (!heard && m.warned.insert("event:" + name).second) {
        log("animator on '" + m.owner + "': event '" + name + "' reached no handler");
    }
    return true;
}

// Asks about a pending destruction as well, because a destroyed object can still be there, and
// active, for the remainder of the frame.
bool Animator::running() const {
    return !gameObject().destroyPending() && isActiveAndEnabled();
}

void Animator::applyPose() {
    Machine& m = machine();
    // Nothing here moves anything, so the object's transform is left entirely to others.
    if (!m.animatesPosition && !m.animatesRotation && m.parts.empty()) {
        return;
    }
    const float blend = m.blendValue();
    // The blend value is compared by its bits, so that a NaN equals itself and does not force new
    // work every frame; 0 and -0 count as different, which costs only one more calculation.
    const bool same =
        m.poseKnown && !m.fading && m.poseState == m.current && m.poseTime == m.time &&
        std::bit_cast<std::uint32_t>(m.poseBlend) == std::bit_cast<std::uint32_t>(blend);
    if (!same) {
        m.pose(m.poseBuffer);
        m.poseRotations.resize(m.poseBuffer.size());
        for (std::size_t i = 0; i < m.poseBuffer.size(); ++i) {
            // Angles are mixed in degrees and become a rotation only here, when all shares have
            // been added.
            m.poseRotations[i] = glm::quat(glm::radians(m.poseBuffer[i].euler));
        }
        m.poseKnown = !m.fading;
        m.poseState = m.current;
        m.poseTime = m.time;
        m.poseBlend = blend;
    }
    // Written every frame all the same: the pose is the Animator's to keep.
    const Pose& p = m.poseBuffer[0];
    if (m.animatesPosition) {
        transform().localPosition = m.restPosition + p.position;
    }
    if (m.animatesRotation) {
        // The rest rotation stands on the left, so the offset turns about the axes of the object
        // as it rests and not about its parent's.
        transform().localRotation = m.restRotation * m.poseRotations[0];
    }
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
        const Machine::Part& part = m.parts[i];
        GameObject* o = part.object.get();
        // Not found at start, or destroyed since; the other parts still move.
        if (!o) {
            continue;
        }
        // One further on than the part's own index, because entry 0 is the Animator's object.
        const Pose& q = m.poseBuffer[i + 1];
        if (part.animatesPosition) {
            o->transform().localPosition = part.restPosition + q.position;
        }
        if (part.animatesRotation) {
            o->transform().localRotation = part.restRotation * m.poseRotations[i + 1];
        }
    }
}

} // namespace engine
