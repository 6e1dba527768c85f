/*
 * Checks what physics tells scripts about triggers, collisions and controller hits, and that
 * reports stay right while objects are destroyed, hidden or moved. Recorders sit on one or both
 * sides of a contact, frames run, and the event lists are compared, often whole, so an extra
 * report fails as surely as a missing one. Some tests use a walking player, others call move()
 * directly or place kinematic bodies by hand. Recorders for a controller are added after it has
 * settled, so its landing is not in their lists.
 */
#include "physics_fixture.h"

namespace {

using engine::CharacterController;
using engine::GameObject;

std::vector<std::string> only(const Recorder& r, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : r.events) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "trigger" keeps both enters and exits.
        if (e.rfind(prefix, 0) == 0) {
            out.push_back(e);
        }
    }
    return out;
}

class ReportsTest : public PhysicsTest {
protected:
    // A player walking +x along the floor through whatever is placed there.
    CharacterController* walker(const glm::vec3& velocity, const glm::vec3& at = {0, 1.02f, 0}) {
        CharacterController* c = controller(at);
        // Settled before Walker is added, so walking starts on the floor and not in the 0.02 gap
        // under the capsule.
        settle(*c);
        c->gameObject().addComponent<Walker>()->velocity = velocity;
        return c;
    }
};

TEST_F(ReportsTest, WalkingThroughATriggerEntersOnceAndExitsOnce) {
    floor();
    auto* zone = box("Zone", {3.f, 1.f, 0.f}, {1.f, 2.f, 4.f}, true)->addComponent<Recorder>();
    // Covers 0.1 a frame; the downward part keeps it on the floor. Its front, 0.5 ahead of its
    // centre, meets the zone's near face at 2.5 around frame 20, and 100 frames take it far past
    // the other face at 3.5.
    CharacterController* c = walker({5.f, -0.5f, 0.f});
    auto* own = c->gameObject().addComponent<Recorder>();
    step(40);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"triggerEnter:Player"}));
    step(60);
    ASSERT_GT(c->transform().position().x, 5.f);
    EXPECT_EQ(zone->events,
              (std::vector<std::string>{"triggerEnter:Player", "triggerExit:Player"}));
    // The prefix drops the floor hits that the player's own recorder also collects.
    EXPECT_EQ(only(*own, "trigger"),
              (std::vector<std::string>{"triggerEnter:Zone", "triggerExit:Zone"}));
}

TEST_F(ReportsTest, PressingAgainstABoxEntersOnceThenStaysEveryStep) {
    floor();
    auto* block = box("Block", {2.f, 1.f, 0.f}, {1.f, 2.f, 4.f})->addComponent<Recorder>();
    // At 0.06 a frame it has about 1 unit to go before its front meets the block's face at 1.5,
    // some 17 frames, so 30 are enough to be pressing.
    CharacterController* c = walker({3.f, -0.5f, 0.f});
    auto* own = c->gameObject().addComponent<Recorder>();
    step(30); // reaches the block within about half a second
    ASSERT_FALSE(block->events.empty());
    EXPECT_EQ(block->events.front(), "collisionEnter:Player");
    // Taken while already pressing, so the ten frames below must add exactly ten events.
    const int before = static_cast<int>(block->events.size());
    step(10);
    // One stay for each step while it keeps pressing, and nothing else.
    EXPECT_EQ(block->count("collisionEnter:Player"), 1);
    EXPECT_EQ(static_cast<int>(block->events.size()), before + 10);
    // All but the first event are stays, which also rules out an exit and a second enter in
    // between.
    EXPECT_EQ(block->count("collisionStay:Player"), static_cast<int>(block->events.size()) - 1);
    const engine::Collision& last = block->collisions.back();
    // The block's own record names the other side, the player.
    EXPECT_EQ(last.collider, c);
    EXPECT_EQ(last.gameObject, &c->gameObject());
    ASSERT_FALSE(last.contacts.empty());
    EXPECT_NEAR(last.contacts[0].normal.x, 1.f, 1e-3f) << "from the player toward the block";
    EXPECT_EQ(only(*own, "collisionEnter:Block").size(), 1u);

    // Backs off 0.3 in five frames, enough to break the contact; the exit must come once and be
    // the last event.
    c->gameObject().getComponent<Walker>()->velocity = {-3.f, -0.5f, 0.f};
    step(5);
    EXPECT_EQ(block->events.back(), "collisionExit:Player");
    EXPECT_EQ(block->count("collisionExit:Player"), 1);
}

TEST_F(ReportsTest, ControllerHitsGoToItsOwnObject) {
    floor();
    auto* wall = box("Wall", {2.5f, 2.f, 0.f}, {1.f, 4.f, 20.f})->addComponent<Recorder>();
    CharacterController* c = controller({0.f, 1.02f, 0.f});
    settle(*c);
    auto* own = c->gameObject().addComponent<Recorder>();
    // No frame is run: the checks below read the hits straight after this call. The slight
    // downward part makes the move touch the floor as well as the wall.
    c->move({3.f, -0.01f, 0.f});
    // One report per collider per move, however many sweeps touched it.
    EXPECT_EQ(own->count("hit:Wall"), 1);
    EXPECT_EQ(own->count("hit:Floor"), 1);
    // Controller hits go to the controller's object alone, so the wall hears nothing of this move.
    EXPECT_TRUE(wall->events.empty());
    // Looked up by name because the order of the wall and floor hits is not part of what is
    // tested.
    const auto it = std::find_if(own->hits.begin(), own->hits.end(),
                                 [](const auto& h) { return h.gameObject->name() == "Wall"; });
    ASSERT_NE(it, own->hits.end());
    EXPECT_EQ(it->controller, c);
    EXPECT_EQ(it->rigidbody, nullptr);
    // Points out of the wall, back toward the player.
    EXPECT_NEAR(it->normal.x, -1.f, 1e-3f);
    EXPECT_NEAR(it->moveDirection.x, 1.f, 1e-5f);
    // The wall's face is at 2; the capsule's centre stops a radius of 0.5 and the skin width short
    // of it, having started at x = 0.
    EXPECT_NEAR(it->moveLength, 2.f - 0.5f - c->skinWidth, 5e-3f);
    EXPECT_NEAR(it->point.x, 2.f, 1e-3f);
}

TEST_F(ReportsTest, TheControllerPushesRigidBodiesOnlyThroughScripts) {
    floor();
    auto crate = [&](const std::string& name, float z) {
        // Both crates stand at the same x, 5 apart in z, so each player meets only its own.
        GameObject* o = box(name, {2.f, 0.5f, z}, {1.f, 1.f, 1.f});
        o->addComponent<engine::Rigidbody>()->mass = 2.f;
        return o;
    };
    GameObject* still = crate("Still", 0.f);
    GameObject* pushed = crate("Pushed", 5.f);
    // The resting place is read after this, so that sinking or sliding while landing does not
    // count as being pushed.
    step(10); // let both settle on the floor
    const glm::vec3 stillAt = still->transform().position();

    CharacterController* a = walker({2.f, -0.5f, 0.f}, {0.f, 1.02f, 0.f});
    CharacterController* b = walker({2.f, -0.5f, 0.f}, {0.f, 1.02f, 5.f});
    // The game's push: an impulse at the player's position along its motion.
    auto* pusher = b->gameObject().addComponent<Recorder>();
    int pushes = 0;
    pusher->react = [&](const std::string& kind, engine::Collider& other) {
        // The floor is hit too and has no body, so the null check keeps the impulse to the crate.
        if (kind == "hit" && other.attachedRigidbody()) {
            other.attachedRigidbody()->addImpulseAtPosition({2.f, 0.f, 0.f},
                                                            b->transform().position());
            ++pushes;
        }
    };
    // Unblocked, each player would cover 2 units in 50 frames. The unpushed crate's face at 1.5
    // stops the first one short of x = 1.
    step(50);
    ASSERT_GT(pushes, 0);
    const auto hit = std::find_if(pusher->hits.begin(), pusher->hits.end(),
                                  [&](const auto& h) { return h.gameObject == pushed; });
    ASSERT_NE(hit, pusher->hits.end());
    EXPECT_EQ(hit->rigidbody, pushed->getComponent<engine::Rigidbody>());
    EXPECT_GT(pushed->transform().position().x, 3.f);
    EXPECT_NEAR(still->transform().position().x, stillAt.x, 1e-3f);
    // Without an impulse the crate acts as a wall, and the player is held a radius short of it.
    EXPECT_LT(a->transform().position().x, 1.f);
}

TEST_F(ReportsTest, NothingIsReportedAboutDestroyedHiddenOrSwitchedOffColliders) {
    struct Case {
        const char* what;
        std::function<void(CharacterController&)> act;
        std::function<void(CharacterController&)> undo; // null: cannot come back
    };
    const Case cases[] = {
        {"destroyed", [&](CharacterController& c) { scene.destroy(&c.gameObject()); }, nullptr},
        {"its component destroyed", [&](CharacterController& c) { scene.destroy(&c); }, nullptr},
        {"hidden", [](CharacterController& c) { c.gameObject().setActive(false); },
         [](CharacterController& c) { c.gameObject().setActive(true); }},
        {"switched off", [](CharacterController& c) { c.setEnabled(false); },
         [](CharacterController& c) { c.setEnabled(true); }},
    };
    floor();
    float z = -20.f;
    for (const Case& k : cases) {
        // The cases stand at z = -10, 0, 10 and 20, each with its own 3-wide zone, so a player
        // left over from one is outside the next.
        z += 10.f;
        auto* zone = box("Zone", {0.f, 1.f, z}, {3.f, 3.f, 3.f}, true)->addComponent<Recorder>();
        CharacterController* c = controller({0.f, 1.02f, z});
        // Done before the first step, so the zone has never met this player and must stay silent.
        k.act(*c);
        step(3);
        EXPECT_TRUE(zone->events.empty()) << k.what;
        if (k.undo) {
            k.undo(*c);
            step(3);
            // Coming back while inside the zone counts as a fresh enter.
            EXPECT_EQ(zone->events, (std::vector<std::string>{"triggerEnter:Player"})) << k.what;
            // Leaving by going away reports no exit either.
            k.act(*c);
            step(3);
            EXPECT_EQ(zone->events.size(), 1u) << k.what;
        }
    }
}

TEST_F(ReportsTest, ScriptsMayDestroyOrHideThingsInsideReports) {
    floor();
    GameObject* zone = box("Zone", {3.f, 1.f, 0.f}, {1.f, 2.f, 4.f}, true);
    auto* killer = zone->addComponent<Recorder>();
    // Added after killer on the same object, so it would be told second; by then the player is
    // marked for destruction and the report must be dropped.
    auto* second = zone->addComponent<Recorder>();
    killer->react = [&](const std::string& kind, engine::Collider& other) {
        if (kind == "triggerEnter") {
            scene.destroy(&other.gameObject());
        }
    };
    // A crate that hides itself when it lands, and a wall that the player
    // destroys when it hits it.
    GameObject* crate = box("Crate", {-3.f, 2.f, 0.f}, {1.f, 1.f, 1.f});
    crate->addComponent<engine::Rigidbody>();
    crate->addComponent<Recorder>()->react = [crate](const std::string& kind, engine::Collider&) {
        if (kind == "collisionEnter") {
            crate->setActive(false);
        }
    };
    box("Wall", {1.5f, 1.f, 0.f}, {0.2f, 2.f, 4.f}); // in the way to the zone
    CharacterController* c = walker({5.f, -0.5f, 0.f});
    c->gameObject().addComponent<Recorder>()->react = [&](const std::string& kind,
                                                          engine::Collider& other) {
        // Floor hits arrive here as well, so the name decides what is destroyed.
        if (kind == "hit" && other.gameObject().name() == "Wall") {
            scene.destroy(&other.gameObject());
        }
    };
    // The walk is about 2 units to the zone at 0.1 a frame, which leaves plenty of frames for the
    // wall to go and the crate to land.
    step(60);
    EXPECT_EQ(scene.find("Player"), nullptr);
    EXPECT_EQ(scene.find("Wall"), nullptr);
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_EQ(killer->events, (std::vector<std::string>{"triggerEnter:Player"}));
    EXPECT_TRUE(second->events.empty()) << "the player was already on its way out";
}

} // namespace

// Many pairs at once, some leaving and coming back while the others stay:
// each pair keeps its own history and only its own contacts from step to step.
TEST_F(ReportsTest, ManyPairsKeepTheirOwnReportsAsTheyComeAndGo) {
    constexpr int kPairs = 40;
    std::vector<Recorder*> posts;
    std::vector<GameObject*> movers;
    // Centred 0.4 above its post, a 1-high mover overlaps it by 0.6, so the pair surely touches;
    // posts 4 apart never share a mover.
    auto home = [](int i) { return glm::vec3(4.f * static_cast<float>(i), 0.4f, 0.f); };
    auto away = [](int i) { return glm::vec3(4.f * static_cast<float>(i), 0.4f, 10.f); };
    for (int i = 0; i < kPairs; ++i) {
        posts.push_back(box("Post", home(i) - glm::vec3(0.f, 0.4f, 0.f), {1.f, 1.f, 1.f})
                            ->addComponent<Recorder>());
        GameObject* m = box("Mover" + std::to_string(i), away(i), {1.f, 1.f, 1.f});
        // Kinematic, so it stays where it is put instead of falling or being pushed out of the
        // post.
        m->addComponent<engine::Rigidbody>()->isKinematic = true;
        movers.push_back(m);
    }
    // Writes every mover's position on each call, so one that stays put gets the same value again
    // and must still count as an unbroken contact.
    auto place = [&](bool evensHome, bool oddsHome) {
        for (int i = 0; i < kPairs; ++i) {
            movers[i]->transform().localPosition =
                (i % 2 ? oddsHome : evensHome) ? home(i) : away(i);
        }
    };
    place(true, true);
    step(3);
    place(false, true);
    step(2);
    place(true, true);
    step(2);
    place(true, false);
    step(1);
    for (int i = 0; i < kPairs; ++i) {
        const std::string m = "Mover" + std::to_string(i);
        // Evens are home for 3 steps, away for 2, then home for 2 and 1 more: enter, stay, stay;
        // exit and silence; enter, stay, stay.
        const std::vector<std::string> even = {
            "collisionEnter:" + m, "collisionStay:" + m, "collisionStay:" + m, "collisionExit:" + m,
            "collisionEnter:" + m, "collisionStay:" + m, "collisionStay:" + m};
        // Odds are home for the first 3 + 2 + 2 = 7 steps, one enter and six stays, and leave on
        // the eighth.
        std::vector<std::string> odd(7, "collisionStay:" + m);
        odd.front() = "collisionEnter:" + m;
        odd.push_back("collisionExit:" + m);
        EXPECT_EQ(posts[i]->events, i % 2 ? odd : even) << "post " << i;
        for (const engine::Collision& c : posts[i]->collisions) {
            ASSERT_EQ(c.collider->gameObject().name(), m);
            // A box on a box touches in at most four points.
            EXPECT_GE(c.contacts.size(), 1u);
            EXPECT_LE(c.contacts.size(), 4u) << "post " << i;
            for (const engine::ContactPoint& p : c.contacts) {
                // Half the post's width plus a small margin; a contact mixed in from a
                // neighbouring pair would be off by about 4.
                EXPECT_NEAR(p.point.x, home(i).x, 0.6f) << "post " << i;
            }
        }
    }
}
