// What the 3D pass is asked to draw: the camera's view, culling, grouping
// into instanced draws, and model matrices that agree with the engine's bounds.
#include "app/DrawList.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "support/GameFixture.h"

#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace {

using engine::GameObject;
using engine::MeshRenderer;

// Each test gets its own scene and its own list. Within a test the same list is built again and
// again, so whatever it keeps from one build is there for the next. The tests call step() after
// creating, destroying or switching objects, but build straight after a plain transform change.
class DrawListTest : public GameFixture {
protected:
    GameObject* camera(glm::vec3 position, glm::vec3 euler = {0, 0, 0}) {
        GameObject* o = scene.createObject("Camera");
        o->transform().localPosition = position;
        o->transform().setLocalEulerAngles(euler);
        o->addComponent<engine::Camera>();
        return o;
    }
    // Returns the renderer rather than the object, so a test can go on to change its shape; the
    // object is reached through gameObject(). The defaults give an opaque white unit box.
    MeshRenderer* mesh(const char* name, glm::vec3 position, const char* kind = "box",
                       glm::vec3 size = glm::vec3(1.f), glm::vec4 color = glm::vec4(1.f)) {
        GameObject* o = scene.createObject(name);
        o->transform().localPosition = position;
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = kind;
        r->size = size;
        r->color = color;
        return r;
    }
    // Names of the objects drawn, by asking which instance sits where.
    int drawnAt(const DrawList& list, glm::vec3 position) const {
        int n = 0;
        for (const DrawGroup& g : list.groups) {
            for (const DrawInstance& i : g.instances) {
                // Column 3 of the model matrix is its translation, the middle of the drawn mesh in
                // the world. The comparison adds 0 or 1, so two meshes at one place count as 2 and
                // a test has to keep its positions apart.
                n += glm::distance(glm::vec3(i.model[3]), position) < 1e-3f;
            }
        }
        return n;
    }

    DrawList list;
};

TEST_F(DrawListTest, CullsWhatTheLeftHandedCameraCannotSee) {
    camera({0, 0, 0});
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 size;
        bool drawn;
    };
    // The sizes decide the edge cases. The box at x -14 is 10 wide and reaches from -19 to -9,
    // past the left edge at -10.3, so it must stay. The tiny one at z 0.02 ends at 0.03, still in
    // front of the near plane.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, glm::vec3(1), true},
        {"behind", {0, 0, -10}, glm::vec3(1), false},
        {"right, inside the view", {5, 0, 10}, glm::vec3(1), true},
        {"far to the left", {-40, 0, 10}, glm::vec3(1), false},
        {"above the view", {0, 30, 10}, glm::vec3(1), false},
        {"past the far plane", {0, 0, 520}, glm::vec3(1), false},
        {"nearer than the near plane, all of it", {0, 0, 0.02f}, glm::vec3(0.02f), false},
        // At z 10 the left edge is at x -10.3 (16:9, 60 degrees high).
        {"centre outside, side inside the left edge", {-14, 0, 10}, glm::vec3(10), true},
        {"around the eye", {0, 0, 0}, glm::vec3(4), true},
    };
    for (const Case& c : cases) {
        mesh(c.what, c.position, "box", c.size);
    }
    step();
    list.build(scene, 16.f / 9.f);
    ASSERT_TRUE(list.hasCamera);
    int expectedDrawn = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(drawnAt(list, c.position), c.drawn ? 1 : 0) << c.what;
        expectedDrawn += c.drawn;
    }
    EXPECT_EQ(list.visible, expectedDrawn);
    // Each renderer is counted either as visible or as culled: of these nine, four are drawn and
    // five are culled.
    EXPECT_EQ(list.culled, static_cast<int>(std::size(cases)) - expectedDrawn);
}

TEST_F(DrawListTest, TurningRightAndPitchingDownFollowTheCamera) {
    GameObject* eye = camera({0, 0, 0}, {0, 90, 0}); // a positive yaw turns right, to +X
    mesh("east", {10, 0, 0});
    mesh("north", {0, 0, 10});
    step();
    list.build(scene, 1.f);
    EXPECT_EQ(drawnAt(list, {10, 0, 0}), 1);
    EXPECT_EQ(drawnAt(list, {0, 0, 10}), 0);

    // At a pitch of 80 degrees the box at (0, -10, 1) is about 4 degrees off the view axis, as its
    // own direction is some 84 degrees down.
    eye->transform().setLocalEulerAngles({80, 0, 0}); // looking almost straight down
    mesh("below", {0, -10, 1});
    step();
    list.build(scene, 1.f);
    EXPECT_EQ(drawnAt(list, {0, -10, 1}), 1);
    EXPECT_EQ(drawnAt(list, {0, 0, 10}), 0);
    // A point below the eye lands in the lower half of the picture when level.
    eye->transform().setLocalEulerAngles({0, 0, 0});
    list.build(scene, 1.f);
    // The sign tells the side only after dividing by w. Below the eye must give a negative y and
    // right of it a positive x, which would catch a flipped or mirrored projection.
    const glm::vec4 clip = list.viewProjection * glm::vec4(0, -1, 10, 1);
    EXPECT_LT(clip.y / clip.w, 0.f);
    const glm::vec4 right = list.viewProjection * glm::vec4(1, 0, 10, 1);
    EXPECT_GT(right.x / right.w, 0.f);
}

TEST_F(DrawListTest, GroupsInstancesByMeshWithTransparentOnesLastFarToNear) {
    camera({0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        mesh("box", {float(i), 0, 10});
    }
    mesh("sphere", {0, 1, 10}, "sphere");
    mesh("sphere", {1, 1, 10}, "sphere");
    mesh("round capsule", {0, 2, 10}, "capsule", {1, 1, 1});
    mesh("tall capsule", {1, 2, 10}, "capsule", {1, 3, 1});
    mesh("near glass", {0, -1, 5}, "box", glm::vec3(1), {1, 1, 1, 0.5f});
    mesh("far glass", {0, -1, 20}, "box", glm::vec3(1), {1, 1, 1, 0.5f});
    mesh("teapot", {2, 2, 10}, "teapot");
    MeshRenderer* off = mesh("switched off", {3, 0, 10});
    // Two different ways to be left out: here the renderer alone is disabled, on the next line its
    // whole object is inactive.
    off->setEnabled(false);
    mesh("hidden", {4, 0, 10})->gameObject().setActive(false);
    step();
    list.build(scene, 1.f);

    // Capsules of size (1, 1, 1) and (1, 3, 1) need separate groups because their proportions
    // differ, while boxes and spheres share one group per kind. The two panes of glass share the
    // last group.
    ASSERT_EQ(list.groups.size(), 5u) << "box, sphere, two capsule shapes, glass";
    int boxes = 0;
    // Leaves out the last group, which is the transparent one. Writing i + 1 on the left avoids
    // the wrap-around that size() - 1 would give for an empty list.
    for (std::size_t i = 0; i + 1 < list.groups.size(); ++i) {
        EXPECT_FALSE(list.groups[i].transparent);
        if (list.groups[i].mesh.kind == MeshKind::Box) {
            boxes = static_cast<int>(list.groups[i].instances.size());
        }
    }
    EXPECT_EQ(boxes, 4) << "three boxes and the unknown mesh drawn as a box";
    // An unknown mesh name is not dropped silently: it is drawn as a box and the name appears in
    // the log.
    EXPECT_TRUE(log.contains("teapot"));
    const DrawGroup& glass = list.groups.back();
    ASSERT_TRUE(glass.transparent);
    ASSERT_EQ(glass.instances.size(), 2u);
    // Blending needs the farther pane drawn first. The near one was created first, so creation
    // order alone would fail here.
    EXPECT_FLOAT_EQ(glass.instances[0].model[3].z, 20.f);
    EXPECT_FLOAT_EQ(glass.instances[1].model[3].z, 5.f);
    // Three boxes, two spheres, two capsules, two panes and the teapot make ten; the disabled and
    // the hidden box are not among them.
    EXPECT_EQ(list.visible, 10);
}

TEST_F(DrawListTest, ModelMatricesPlaceTheUnitMeshWhereTheBoundsSayItIs) {
    camera({0, 0, -20});
    GameObject* parent = scene.createObject("parent");
    parent->transform().localPosition = {1, 2, 3};
    parent->transform().setLocalEulerAngles({0, 30, 0});
    // An uneven scale above a turned child shears the child's box, so a matrix put together from a
    // single position, rotation and scale could not match the bounds.
    parent->transform().localScale = {2, 1, 1};
    MeshRenderer* r = mesh("child", {0.5f, 0, 0}, "box", {1, 2, 3});
    r->center = {0, 1, 0};
    r->gameObject().setParent(parent, false);
    r->gameObject().transform().setLocalEulerAngles({20, 0, 10});
    step();
    list.build(scene, 1.f);
    ASSERT_EQ(list.visible, 1);
    const glm::mat4& m = list.groups[0].instances[0].model;
    // Starts inside out, so that the first corner replaces both ends.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the side on x, y and z: i = 5 gives (0.5, -0.5, 0.5). The
        // corners are those of a unit cube, so size and center must already be in the matrix.
        const glm::vec3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        const glm::vec3 w(m * glm::vec4(corner, 1.f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    // The smallest axis-aligned box around the eight transformed corners has to be the engine's
    // own world bounds, because culling by bounds is right only if the mesh is drawn where they
    // say.
    const engine::Bounds b = r->bounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], b.min[axis], 1e-4f);
        EXPECT_NEAR(hi[axis], b.max[axis], 1e-4f);
    }
}

TEST_F(DrawListTest, SkyAndLightComeFromTheFirstEnabledCameraAndTheLight) {
    mesh("box", {0, 0, 10});
    step();
    list.build(scene, 1.f);
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.groups.empty()) << "no camera, nothing but the sky";
    // Without a camera the sky falls back to the clear colour of a default-constructed Camera.
    EXPECT_EQ(list.sky, engine::Camera().clearColor);

    auto* first = camera({0, 0, 0})->getComponent<engine::Camera>();
    // The first camera is switched off, so the second must be chosen although it was created
    // later. Both stand at the same place, and the clear colour tells them apart.
    first->setEnabled(false);
    auto* second = camera({0, 0, 0})->getComponent<engine::Camera>();
    second->clearColor = {0.1f, 0.2f, 0.3f, 1.f};
    GameObject* sun = scene.createObject("Sun");
    sun->transform().setLocalEulerAngles({90, 0, 0}); // straight down
    auto* light = sun->addComponent<engine::DirectionalLight>();
    light->color = {1, 0.5f, 0.25f};
    light->intensity = 2.f;
    step();
    list.build(scene, 1.f);
    EXPECT_TRUE(list.hasCamera);
    EXPECT_EQ(list.sky, second->clearColor);
    EXPECT_NEAR(list.light.direction.y, -1.f, 1e-5f);
    // The list holds the colour already multiplied by the intensity: (1, 0.5, 0.25) times 2. These
    // values are exact in binary, so a plain comparison works.
    EXPECT_EQ(list.light.color, glm::vec3(2, 1, 0.5f));
}

// The placements kept between builds: a change to an object, a parent or the
// renderer's shape is seen on the next build, and nothing else is worked out
// again.
TEST_F(DrawListTest, KeptPlacementsFollowEveryChangeAndOnlyThose) {
    camera({0, 0, -20});
    GameObject* parent = scene.createObject("parent");
    MeshRenderer* r = mesh("child", {0, 0, 0});
    r->gameObject().setParent(parent, false);
    MeshRenderer* still = mesh("still", {3, 0, 0});
    step();
    list.build(scene, 1.f);
    // Counts the placements worked out in the latest build, not a running total: both renderers
    // are new to the first build, and the second finds nothing to do.
    EXPECT_EQ(list.replaced, 2);
    list.build(scene, 1.f);
    EXPECT_EQ(list.replaced, 0) << "nothing moved";

    struct Case {
        const char* what;
        void (*change)(GameObject& parent, MeshRenderer& r);
    };
    // The changes add up, as nothing is reset between cases. Taking the child off its parent has
    // to stay last, because the parent's moves and turns no longer reach it afterwards.
    const Case cases[] = {
        {"object moved", [](GameObject&, MeshRenderer& m) { m.transform().localPosition.x += 1; }},
        {"object turned",
         [](GameObject&, MeshRenderer& m) {
             m.transform().setLocalEulerAngles({0, 40, 0});
         }},
        {"object scaled", [](GameObject&, MeshRenderer& m) { m.transform().localScale.y = 2; }},
        {"parent moved", [](GameObject& p, MeshRenderer&) { p.transform().localPosition.y += 1; }},
        {"parent turned",
         [](GameObject& p, MeshRenderer&) {
             p.transform().setLocalEulerAngles({10, 0, 0});
         }},
        {"size changed",
         [](GameObject&, MeshRenderer& m) {
             m.size = {2, 1, 1};
         }},
        {"centre changed",
         [](GameObject&, MeshRenderer& m) {
             m.center = {0, 1, 0};
         }},
        {"mesh changed", [](GameObject&, MeshRenderer& m) { m.mesh = "sphere"; }},
        {"taken off its parent",
         [](GameObject&, MeshRenderer& m) { m.gameObject().setParent(nullptr, true); }},
    };
    for (const Case& c : cases) {
        c.change(*parent, *r);
        // There is no step() in between, so the build itself has to notice the change by comparing
        // with what it kept.
        list.build(scene, 1.f);
        // One and not two: the renderer that stands still must keep its placement.
        EXPECT_EQ(list.replaced, 1) << c.what;
        const engine::Bounds b = r->bounds();
        // The expected place comes from the engine's bounds and not from the list, so an outdated
        // placement cannot confirm itself. The middle also takes in a changed center.
        const glm::vec3 middle = (b.min + b.max) * 0.5f;
        EXPECT_EQ(drawnAt(list, middle), 1) << c.what;
        // Stays empty if no instance is found at that place.
        std::optional<MeshKind> kind;
        for (const DrawGroup& g : list.groups) {
            for (const DrawInstance& i : g.instances) {
                if (glm::distance(glm::vec3(i.model[3]), middle) < 1e-3f) {
                    kind = g.mesh.kind;
                }
            }
        }
        EXPECT_EQ(kind, meshKindFromName(r->mesh)) << c.what;
    }
    EXPECT_EQ(drawnAt(list, {3, 0, 0}), 1);

    // A renderer gone and another in its place.
    scene.destroy(&still->gameObject());
    // The destroyed renderer must not be touched through its pointer from here on. The one created
    // next may be given the same address, so a placement kept for the old one must not be taken
    // for the newcomer's.
    step();
    mesh("newcomer", {-3, 0, 0});
    step();
    list.build(scene, 1.f);
    EXPECT_EQ(drawnAt(list, {3, 0, 0}), 0);
    EXPECT_EQ(drawnAt(list, {-3, 0, 0}), 1);
    EXPECT_EQ(list.visible, 2);
}

// Parents are kept once for all the renderers below them: a change of any
// ancestor re-places exactly the renderers under it, also one that was hidden
// while its parent moved, or that moved to another parent.
TEST_F(DrawListTest, RenderersBelowOneParentFollowItsChangesTogether) {
    camera({0, 0, -20});
    GameObject* tile = scene.createObject("tile");
    GameObject* group = scene.createObject("group");
    group->setParent(tile, false);
    GameObject* other = scene.createObject("other parent");
    other->transform().localPosition = {0, 2, 0};
    MeshRenderer* a = mesh("a", {0, 0, 0});
    MeshRenderer* b = mesh("b", {1, 0, 0});
    MeshRenderer* c = mesh("c", {-1, 0, 0});
    a->gameObject().setParent(group, false);
    b->gameObject().setParent(group, false);
    c->gameObject().setParent(tile, false);
    step();
    list.build(scene, 1.f);
    ASSERT_EQ(list.replaced, 3);
    // Asks for the bounds on each call, so it follows the changes made since the last one; the
    // result is 1 when the renderer is drawn once, exactly there.
    auto drawnWhereBoundsSay = [&](MeshRenderer* r) {
        const engine::Bounds box = r->bounds();
        return drawnAt(list, (box.min + box.max) * 0.5f);
    };

    struct Case {
        const char* what;
        void (*change)(GameObject& tile, GameObject& group, GameObject& other, MeshRenderer& a);
        int replaced;
    };
    // The expected counts depend on the order, since each case starts from the tree the last one
    // left. At first a and b are under the group and c is under the tile, so moving the tile
    // re-places three. By the time the tile is scaled, the group has gone to the other parent and
    // a has come to the tile: a and c make two.
    const Case cases[] = {
        {"nothing", [](GameObject&, GameObject&, GameObject&, MeshRenderer&) {}, 0},
        {"the tile moved",
         [](GameObject& t, GameObject&, GameObject&, MeshRenderer&) {
             t.transform().localPosition.x += 1;
         },
         3},
        {"the group turned",
         [](GameObject&, GameObject& g, GameObject&, MeshRenderer&) {
             g.transform().setLocalEulerAngles({0, 30, 0});
         },
         2},
        {"the group moved to the other parent",
         [](GameObject&, GameObject& g, GameObject& o, MeshRenderer&) { g.setParent(&o, false); },
         2},
        {"one renderer moved to the tile",
         [](GameObject& t, GameObject&, GameObject&, MeshRenderer& r) {
             r.gameObject().setParent(&t, false);
         },
         1},
        {"the tile scaled",
         [](GameObject& t, GameObject&, GameObject&, MeshRenderer&) {
             t.transform().localScale = {2, 2, 2};
         },
         2},
    };
    for (const Case& k : cases) {
        k.change(*tile, *group, *other, *a);
        list.build(scene, 1.f);
        EXPECT_EQ(list.replaced, k.replaced) << k.what;
        for (MeshRenderer* r : {a, b, c}) {
            EXPECT_EQ(drawnWhereBoundsSay(r), 1) << k.what << ": " << r->gameObject().name();
        }
    }

    // Hidden while its parent moved, then shown again.
    b->gameObject().setActive(false);
    step();
    list.build(scene, 1.f);
    other->transform().localPosition.y += 3;
    // This build sees the parent's move while b is left out. When b returns, its parent has not
    // changed since the last build, so b's own kept placement must be recognised as outdated: its
    // height has to be 5, not 2.
    list.build(scene, 1.f);
    b->gameObject().setActive(true);
    step();
    list.build(scene, 1.f);
    EXPECT_EQ(drawnWhereBoundsSay(b), 1);
    EXPECT_EQ(list.visible, 3);
}

// Round meshes far off are drawn with fewer segments; near, or once the eye
// or they come near, with all of them. Boxes have one shape at any distance.
TEST_F(DrawListTest, FarRoundMeshesAreDrawnCoarserAndFullAgainWhenNear) {
    GameObject* eye = camera({0, 0, 0});
    MeshRenderer* first = mesh("first stone", {0, 0, 4}, "sphere");
    mesh("second stone", {0, 0, 150}, "sphere");
    mesh("far box", {1, 0, 150});
    // Gives the detail of the group drawn at a place, where 0 is the full mesh and higher numbers
    // are coarser. An empty result means nothing is drawn there, which also fails a comparison
    // with 0.
    auto detailAt = [&](glm::vec3 position) {
        std::optional<int> detail;
        for (const DrawGroup& g : list.groups) {
            for (const DrawInstance& i : g.instances) {
                if (glm::distance(glm::vec3(i.model[3]), position) < 1e-3f) {
                    EXPECT_FALSE(detail) << "drawn twice";
                    detail = g.mesh.detail;
                }
            }
        }
        return detail;
    };
    step();
    // The last argument is the picture's height in pixels, which the choice of detail depends on
    // along with distance.
    list.build(scene, 16.f / 9.f, 720.f);
    EXPECT_EQ(detailAt({0, 0, 4}), 0);
    // value_or(0) makes a stone that is not drawn at all fail too, instead of passing as coarse.
    EXPECT_GT(detailAt({0, 0, 150}).value_or(0), 0);
    EXPECT_EQ(detailAt({1, 0, 150}), 0);

    // The eye walks to the other end and looks back: the stones trade details.
    eye->transform().localPosition = {0, 0, 154};
    eye->transform().setLocalEulerAngles({0, 180, 0});
    // Only the eye has moved, so the detail must be chosen again even for renderers whose
    // placement is kept. The stone at z 150 is now 4 away and the one at z 4 is 150 away.
    list.build(scene, 16.f / 9.f, 720.f);
    EXPECT_EQ(detailAt({0, 0, 150}), 0);
    EXPECT_GT(detailAt({0, 0, 4}).value_or(0), 0);
    EXPECT_EQ(detailAt({1, 0, 150}), 0);

    // The first stone is brought beside the eye.
    first->transform().localPosition = {0, 1, 150};
    list.build(scene, 16.f / 9.f, 720.f);
    EXPECT_EQ(detailAt({0, 1, 150}), 0);
    EXPECT_EQ(list.visible, 3);
}

// What cannot show is not drawn: a mesh smaller than a pixel where it stands,
// or one wholly past the end of a fog that hides everything.
TEST_F(DrawListTest, SkipsWhatIsTooSmallForAPixelOrLostInTheFog) {
    camera({0, 0, 0});
    GameObject* sun = scene.createObject("Sun");
    auto* light = sun->addComponent<engine::DirectionalLight>();
    light->fogStart = 40.f;
    light->fogEnd = 200.f;
    light->shadows = false;
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 size;
        float fogAlpha;
        bool drawn;
    };
    // 720 rows over 60 degrees: a pixel is 0.0016 across at unit distance.
    const Case cases[] = {
        {"a crumb near", {0, 0, 5}, glm::vec3(0.02f), 1.f, true},
        {"the crumb far off", {0, 0, 60}, glm::vec3(0.02f), 1.f, false},
        {"a stone at the same place", {0, 1, 60}, glm::vec3(0.5f), 1.f, true},
        {"a hill just inside the fog's end", {0, 0, 195}, glm::vec3(8.f), 1.f, true},
        {"a hill past the fog's end", {0, 0, 250}, glm::vec3(8.f), 1.f, false},
        {"a hill reaching back into the fog", {0, 0, 250}, glm::vec3(120.f), 1.f, true},
        {"past the end of a thin fog", {0, 0, 250}, glm::vec3(8.f), 0.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* o = &mesh(c.what, c.position, "box", c.size)->gameObject();
        light->fogColor.a = c.fogAlpha;
        step();
        list.build(scene, 16.f / 9.f, 720.f);
        EXPECT_EQ(drawnAt(list, c.position), c.drawn ? 1 : 0);
        // The mesh is alone in the scene, and being skipped for size or fog counts as culled.
        EXPECT_EQ(list.visible + list.culled, 1);
        // Several cases share the position (0, 0, 250), so each mesh must be gone before the next
        // is built, or drawnAt would count the earlier ones as well.
        scene.destroy(o);
        step();
    }
}

} // namespace

// A kept placement remembers its group's picture: changing the picture, back
// and forth, moves the renderer to the matching group on the next build.
TEST_F(DrawListTest, KeptGroupFollowsAChangedPicture) {
    camera({0, 0, -20});
    MeshRenderer* r = mesh("box", {0, 0, 0});
    MeshRenderer* other = mesh("other", {3, 0, 0});
    other->texture = "bark";
    step();
    // Returns a copy of the texture name, so the result does not depend on the groups of a later
    // build. An empty name means drawn without a picture, while nullopt means not drawn.
    auto pictureOf = [&](glm::vec3 at) -> std::optional<std::string> {
        for (const DrawGroup& g : list.groups) {
            for (const DrawInstance& i : g.instances) {
                if (glm::distance(glm::vec3(i.model[3]), at) < 1e-3f) {
                    return g.texture;
                }
            }
        }
        return std::nullopt;
    };
    // The round joins the other box's group at "bark", leaves it again, and comes back to names
    // used before, so a remembered group that is out of date would show.
    for (const char* picture : {"", "leaf", "bark", "", "leaf"}) {
        r->texture = picture;
        list.build(scene, 1.f);
        EXPECT_EQ(pictureOf({0, 0, 0}), std::optional<std::string>(picture)) << picture;
        // The neighbour must keep its picture throughout, also while both share the "bark" group
        // and after they part.
        EXPECT_EQ(pictureOf({3, 0, 0}), std::optional<std::string>("bark")) << picture;
    }
}
