// The game's events reach the sound device: the shipped game headless, with
// the silent device in the runtime before the first scene is built.
#include "app/GameSession.h"
#include "core/PlayerInformation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input_system.h"
#include "engine/log.h"
#include "engine/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/ui/slider.h"
#include "movement/PelloLadderMovement.h"
#include "movement/PelloMovement.h"
#include "world/AntController.h"
#include "world/EnemyController.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <sstream>

namespace {

using engine::Key;

// Runs the whole game on a save folder of its own and reads the sounds it asks for from a
// recording device. Tests act through scripted keys, through place() or directly on game objects,
// then let frames pass before they count.
class SoundEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes that run at the same time out of each other's
        // saves.
        dir = std::filesystem::temp_directory_path() /
              ("formicary-sound-" + std::to_string(std::random_device{}()));
        open();
    }
    void TearDown() override {
        // The session goes first, while the device, the input and the save folder it uses still
        // exist. Left to the destructor, the scripted input would go before the session, as
        // members are destroyed in reverse order of declaration.
        session.reset();
        std::filesystem::remove_all(dir);
    }
    // The game (again) on the same save, with a fresh silent device.
    void open() {
        // The old session holds a plain pointer to the old device, so it must end before that
        // device is replaced on the next line.
        session.reset();
        silent = std::make_unique<engine::SilentAudio>();
        Options o;
        o.headless = true;
        o.saveDir = (dir / "save").string();
        o.culture = "en-US";
        std::ostringstream err;
        int code = 0;
        session = GameSession::open(o, err, code);
        ASSERT_TRUE(session) << err.str();
        // The device and the input have to be in place before boot(), because the first scene
        // starts its loops and the stored volumes are applied during start-up. Set later, the
        // device would miss them.
        rt().services.audio = silent.get();
        session->inputSystem().setSource(&scripted);
        session->boot();
        frames(2);
    }
    engine::Runtime& rt() { return session->runtime(); }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            session->frame(dt);
        }
    }
    // Adding 0.5 rounds to the nearest frame count. Without it, a quotient that comes out just
    // under a whole number, such as 24.9999 for half a second, would lose a frame.
    void run(float seconds) { frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
    // A key stays down until its up event is sent, so tests press, run for a while and then
    // release.
    void key(Key k, bool down) {
        scripted.next(down ? engine::InputEvent::keyDown(k) : engine::InputEvent::keyUp(k));
    }
    engine::GameObject& player() { return *rt().scene.find("Player"); }
    Pello::PelloMovement& body() { return *player().getComponent<Pello::PelloMovement>(); }
    // The movement component keeps its own yaw and motion beside the transform. Both are set here
    // so that the player keeps facing the given way and no earlier fall or walk carries on from
    // the new place.
    void place(glm::vec3 p, float yaw) {
        player().transform().setPosition(p);
        player().transform().setRotation(engine::angleAxis(yaw, {0.f, 1.f, 0.f}));
        body().rotateAngle.y = yaw;
        body().moveDiraction = glm::vec3(0.f);
    }
    // Shown or hidden, somewhere under the HUD's canvas.
    engine::GameObject* hud(const std::string& name) {
        // A std::function, because the lambda has to call itself. The search goes depth first with
        // a parent before its children, so of two objects with the same name the first one met is
        // returned. Without a canvas or a match the result is null.
        std::function<engine::GameObject*(engine::GameObject&)> look =
            [&](engine::GameObject& o) -> engine::GameObject* {
            if (o.name() == name) {
                return &o;
            }
            for (int i = 0; i < o.childCount(); ++i) {
                if (engine::GameObject* d = look(*o.child(i))) {
                    return d;
                }
            }
            return nullptr;
        };
        engine::GameObject* canvas = rt().scene.find("Canvas");
        return canvas ? look(*canvas) : nullptr;
    }
    int count(const char* name) const { return silent->count(name); }
    // Searches from the newest request backwards. The pointer leads into the device's own list, so
    // use it before more frames run or the list is cleared; it is null when the sound was never
    // asked for.
    const engine::SilentAudio::Request* last(const char* name) const {
        for (auto it = silent->requests.rbegin(); it != silent->requests.rend(); ++it) {
            if (it->name == name) {
                return &*it;
            }
        }
        return nullptr;
    }

    std::filesystem::path dir;
    std::unique_ptr<engine::SilentAudio> silent;
    std::unique_ptr<GameSession> session;
    engine::ScriptedInput scripted;
};

TEST_F(SoundEvents, WalkingStepsOnSoilByTheDistanceWalkedAndStandingMakesNone) {
    run(0.5f); // settled on the ground
    const glm::vec3 from = player().transform().position();
    key(Key::W, true);
    run(2.f);
    key(Key::W, false);
    const glm::vec3 to = player().transform().position();
    // Only the ground distance counts; a change in height is left out.
    const float walked = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
    ASSERT_GT(walked, 3.f);
    const int steps = count("step_soil");
    // Steps are whole and the quotient is not: a walk of 4.8 step lengths may give 4 or 5 steps.
    // The tolerance allows one step either way, plus a little for float error.
    EXPECT_NEAR(steps, walked / Pello::PelloMovement::kStepLength, 1.01f);
    EXPECT_EQ(count("step_grass"), 0) << "the start is bare soil";
    run(1.f);
    EXPECT_EQ(count("step_soil"), steps) << "no steps standing still";
}

TEST_F(SoundEvents, StepsAreOfGrassAtTheFootOfEveryGrassBladeAndOfSoilAwayFromThem) {
    int blades = 0;
    for (engine::GameObject* node : rt().scene.findAllWithTag("Resources")) {
        const auto* mesh = node->getComponent<engine::MeshRenderer>();
        // Other resources carry the same tag, so blades are picked out by their mesh.
        if (!mesh || mesh->mesh != "blade") {
            continue;
        }
        ++blades;
        const engine::Bounds b = mesh->bounds();
        // Half a unit outside the blade's side, level with its bottom: grass has to reach a little
        // beyond the mesh, since a player stands beside a blade and not inside it.
        const glm::vec3 foot{b.max.x + 0.5f, b.min.y, b.center().z};
        EXPECT_TRUE(Pello::PelloMovement::InGrass(foot)) << node->name();
        // Raising the foot by the blade's height plus 1 puts the point one unit above the top. For
        // a blade 2 units high standing at 0, that is a height of 3.
        EXPECT_FALSE(Pello::PelloMovement::InGrass(foot + glm::vec3(0.f, b.size().y + 1.f, 0.f)))
            << node->name() << ": above the blade's top";
    }
    // With no blades found, the loop would check nothing and still pass.
    EXPECT_GT(blades, 0);
    const glm::vec3 start = player().transform().position();
    EXPECT_FALSE(Pello::PelloMovement::InGrass(start));
}

TEST_F(SoundEvents, AJumpIsHeardLeavingTheGroundAndAgainLanding) {
    run(0.5f);
    // Held for a single frame, so the key cannot set off a second jump on landing.
    key(Key::Space, true);
    frames(1);
    key(Key::Space, false);
    frames(1);
    EXPECT_EQ(count("jump"), 1);
    // This also covers the half second of settling at the start, which must not be heard as a
    // landing.
    EXPECT_EQ(count("land"), 0);
    run(1.5f);
    EXPECT_EQ(count("land"), 1);
    EXPECT_EQ(count("jump"), 1);
}

TEST_F(SoundEvents, FallingIntoThePondSplashesOnceAndSwimmingStrokes) {
    const engine::GameObject* pond = rt().scene.findWithTag("Deep");
    ASSERT_NE(pond, nullptr);
    const glm::vec3 surface = pond->transform().position();
    // Dropped from 2 units above the surface, so that the player enters the water by falling.
    place(surface + glm::vec3(0.f, 2.f, 0.f), 0.f);
    run(1.5f);
    ASSERT_TRUE(body().inWater);
    EXPECT_EQ(count("splash"), 1);
    EXPECT_EQ(count("swim"), 0) << "no strokes without a push";
    key(Key::W, true);
    run(1.f); // short of the shore, so the restart below is still in the water
    key(Key::W, false);
    EXPECT_GE(count("swim"), 2);
    EXPECT_EQ(count("splash"), 1) << "still in the same water";

    // A run that starts in the water makes no splash.
    const glm::vec3 p = player().transform().localPosition;
    // Writes the place in the saved form, three numbers joined by slashes, so the next start puts
    // the player back in the water. The frame that follows commits it before the game is reopened.
    session->store().setText("PlayerPosition", engine::records::joinFloats({p.x, p.y, p.z}, '/'));
    frames(1);
    open();
    run(0.5f);
    ASSERT_TRUE(body().inWater);
    // open() made a fresh device, so the earlier splash is not in this count.
    EXPECT_EQ(count("splash"), 0);
}

TEST_F(SoundEvents, ClimbingTheLadderSoundsItsRungs) {
    const glm::vec3 ladder = rt().scene.find("Ladder")->transform().position();
    place({ladder.x, 0.52f, ladder.z - 0.6f}, 0.f); // at its foot, facing it
    run(0.3f);
    key(Key::W, true);
    run(1.5f);
    key(Key::W, false);
    auto* climb = player().getComponent<Pello::PelloLadderMovement>();
    // Checked before the rungs are counted, so that a missed ladder is told apart from a silent
    // one.
    ASSERT_TRUE(climb->enabled()) << "on the ladder";
    // About 2 units up at 2 units a second: a rung each half unit.
    EXPECT_GE(count("ladder"), 3);
    // Even if all 1.5 s went into climbing, 2 units a second gives 3 units, or 6 rungs, with one
    // more allowed for where the count begins.
    EXPECT_LE(count("ladder"), 7);
    EXPECT_EQ(count("step_soil"), 0) << "hands on rungs make no footsteps";
}

TEST_F(SoundEvents, TouchingTheThornPricksOnce) {
    const glm::vec3 thorn = rt().scene.find("Thorn")->transform().position();
    // Starts 2 units away on the +z side and is turned half round, so walking forward leads to the
    // thorn.
    place({thorn.x, 0.52f, thorn.z + 2.f}, 180.f);
    run(0.2f);
    key(Key::W, true);
    run(1.5f);
    ASSERT_EQ(PlayerInformation::instance->hp, 0.f) << "the thorn was reached";
    // The key was held well past the touch, so this also shows that lasting contact does not
    // repeat the sound.
    ASSERT_EQ(count("thorn"), 1);
    EXPECT_TRUE(last("thorn")->positioned);
}

TEST_F(SoundEvents, AnEnemyBitesCriesDiesAndStepsWhereItIs) {
    run(3.f); // the enemy points fill
    AntController* model = rt().scene.findComponent<AntController>();
    ASSERT_NE(model, nullptr);
    model->onAnimationEvent("AttackStateOff"); // finds its controller
    // The link to the controller is filled in by the event just sent, so it cannot be read before
    // that.
    EnemyController* enemy = model->jj.get();
    ASSERT_NE(enemy, nullptr);
    const glm::vec3 at = enemy->agentTransform->transform().position();
    ASSERT_GT(count("enemy_step"), 0) << "enemies walk the road from the start";
    EXPECT_LT(last("enemy_step")->volume, 0.7f) << "quieter than the player's own";
    EXPECT_TRUE(last("enemy_step")->positioned);

    enemy->SetAgressive(); // a road ant goes for the player; a spider always does
    enemy->Target = &player();
    // No frame runs between reading the enemy's position and the bite, so the enemy is still at
    // that spot, one unit from the player.
    place(at + glm::vec3(1.f, 0.f, 0.f), 0.f);
    // Counts are taken from this list, so clearing it starts them again from zero.
    silent->requests.clear();
    const float hp = PlayerInformation::instance->hp;
    model->onAnimationEvent("Attack");
    ASSERT_LT(PlayerInformation::instance->hp, hp) << "the bite landed";
    ASSERT_EQ(count("bite"), 1);
    EXPECT_TRUE(last("bite")->positioned);
    EXPECT_LT(glm::distance(last("bite")->position, at), 0.5f) << "heard from the enemy";

    // Stepped away in time: nothing lands, nothing is heard.
    place(at + glm::vec3(enemy->DetectionDistance + 5.f, 0.f, 0.f), 0.f);
    model->onAnimationEvent("Attack");
    EXPECT_EQ(count("bite"), 1);

    // The health is lowered directly, with no hit call, so the cry has to come from the enemy
    // noticing the loss in its next frame.
    enemy->hp -= 10.f;
    frames(1);
    EXPECT_EQ(count("enemy_hurt"), 1);
    enemy->hp = 0.f;
    run(1.f);
    EXPECT_EQ(count("enemy_death"), 1) << "once, however long it lies there";
    // The final loss of health brings the death cry alone, not a hurt cry as well.
    EXPECT_EQ(count("enemy_hurt"), 1);
}

TEST_F(SoundEvents, TheVolumeSlidersStoreAndApplyTheirValuesAndAStartAppliesThem) {
    EXPECT_FLOAT_EQ(silent->master, 1.f);
    struct Row {
        const char* slider;
        const char* key;
        // A pointer to member lets each row name the device volume that its slider should change;
        // it is read below as (*silent).*r.volume.
        float engine::SilentAudio::*volume;
        float value;
    };
    // The three values differ, so a slider wired to the wrong volume shows up. The 0 also makes
    // sure that a stored silence is not taken for nothing stored.
    const Row rows[] = {
        {"MasterVolumeSlider", "volume_master", &engine::SilentAudio::master, 0.5f},
        {"EffectsVolumeSlider", "volume_effects", &engine::SilentAudio::effects, 0.25f},
        {"AmbienceVolumeSlider", "volume_ambience", &engine::SilentAudio::ambience, 0.f}};
    // The panel starts hidden, so it is looked up through the canvas. It is then shown for a frame
    // before its sliders are used.
    engine::GameObject* panel = hud("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    panel->setActive(true);
    frames(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slider);
        engine::GameObject* o = rt().scene.find(r.slider);
        ASSERT_NE(o, nullptr);
        auto* slider = o->getComponent<engine::Slider>();
        EXPECT_FLOAT_EQ(slider->value(), 1.f) << "nothing stored: full";
        EXPECT_FALSE(session->store().hasKey(r.key)) << "nothing written before a move";
        slider->setValue(r.value);
        // The fallback of -1 matches none of the values, so a key that was never written fails
        // here.
        EXPECT_FLOAT_EQ(session->store().getFloat(r.key, -1.f), r.value);
        EXPECT_FLOAT_EQ((*silent).*r.volume, r.value) << "heard at once";
    }
    frames(1); // committed
    // The new device has not seen the sliders move, so the volumes checked next can only come from
    // the save.
    open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slider);
        EXPECT_FLOAT_EQ((*silent).*r.volume, r.value) << "applied at start, panel unopened";
    }
    hud("SettingsPanel")->setActive(true);
    frames(1);
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(rt().scene.find(r.slider)->getComponent<engine::Slider>()->value(),
                        r.value);
    }

    // Stored values that are no volume are skipped with a line, and 1 applies.
    session->store().setFloat("volume_master", 7.f);
    // One bad value is a number out of range and the other is not a number at all; both must leave
    // the volume at 1.
    session->store().setText("volume_effects", "loud");
    frames(1);
    engine::MemoryLogSink log;
    // The sink must be in place before open(), because the line about the bad value is written
    // during start-up.
    engine::ScopedLogSink guard(log);
    open();
    EXPECT_FLOAT_EQ(silent->master, 1.f);
    EXPECT_FLOAT_EQ(silent->effects, 1.f);
    // The bad entries do not spoil the good one beside them: the stored 0 still applies.
    EXPECT_FLOAT_EQ(silent->ambience, 0.f);
    EXPECT_TRUE(log.contains("volume_master 7 is no volume"));
}

// Minimised or out of focus, the loops would play on under other apps.
TEST_F(SoundEvents, AwayFromTheGameTheSoundStopsAndBackItGoesOnUnderTheAdMute) {
    // Suspension and mute must be separate states. If pausing simply used the mute, coming back
    // would clear it and the game would be heard under the advertisement.
    silent->setMuted(true); // an advertisement was showing
    session->setPaused(true);
    EXPECT_TRUE(silent->suspended());
    session->setPaused(false);
    EXPECT_FALSE(silent->suspended());
    EXPECT_TRUE(silent->muted()) << "coming back does not end the advertisement's mute";
}

// Every sound the scenes ask for is a file, the ambience loops play, and
// each water has its loop over it.
TEST_F(SoundEvents, TheShippedSourcesPlayFilesOfDataAndEachWaterHasItsLoop) {
    std::set<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(FORMICARY_DATA_DIR "/sounds")) {
        // Requests name sounds without an extension, so only the stem of each file name is kept.
        files.insert(f.path().stem().string());
    }
    std::vector<glm::vec3> waterLoops;
    // The list already holds what the scenes asked for during boot() and the two frames after it.
    for (const engine::SilentAudio::Request& r : silent->requests) {
        EXPECT_TRUE(files.count(r.name)) << r.name;
    }
    EXPECT_EQ(count("ambience_wind"), 1);
    EXPECT_EQ(count("ambience_insects"), 1);
    for (const auto& [id, at] : silent->loopPositions) {
        waterLoops.push_back(at);
    }
    for (const char* tag : {"Deep", "Water"}) {
        for (const engine::GameObject* water : rt().scene.findAllWithTag(tag)) {
            const engine::Bounds b = water->getComponent<engine::MeshRenderer>()->bounds();
            const bool over = std::any_of(waterLoops.begin(), waterLoops.end(), [&](glm::vec3 p) {
                // Only x and z are compared, so a loop may hang at any height above or below the
                // surface.
                return p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z;
            });
            EXPECT_TRUE(over) << water->name() << " has no water loop over it";
        }
    }
}

} // namespace
