// The mesh in tiles: agents cross tile borders, a rebuild of the same
// colliders reuses every baked tile, a changed collider rebakes only the
// tiles it reaches, and areas the main one does not reach stay out across
// tiles.
#include "nav_fixture.h"

#include <vector>

namespace {

// Tiles of 16 cells (4.8 units) put many borders into a small field.
constexpr int kSmallTiles = 16;
constexpr float kSmallTileWidth = kSmallTiles * 0.3f;

struct Sample {
    bool found;
    glm::vec3 at;
    bool operator==(const Sample&) const = default;
};

} // namespace

class NavTilesTest : public NavFixture {
protected:
    // The mesh point nearest to each point of a grid over the field: two
    // meshes that give the same answers everywhere are the same to agents.
    std::vector<Sample> sampleMesh(float extent) {
        std::vector<Sample> out;
        for (float z = -extent; z <= extent; z += 0.7f) {
            for (float x = -extent; x <= extent; x += 0.7f) {
                Sample s{false, glm::vec3(0.f)};
                s.found = nav.nearestPoint({x, 0.5f, z}, s.at);
                out.push_back(s);
            }
        }
        return out;
    }
};

TEST_F(NavTilesTest, AgentWalksStraightAcrossManyTileBorders) {
    nav.settings.tileSize = kSmallTiles;
    ground(40.f);
    const glm::vec3 from{-15.f, 0.f, -12.f}, to{15.f, 0.f, 13.f};
    engine::NavMeshAgent* a = agent(from);
    frames(1);
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_GE(nav.lastBuildTilesBaked() + nav.lastBuildTilesReused(), 64);
    ASSERT_TRUE(a->SetDestination(to));
    frames(1);
    // An open field: the path runs straight over the seams, no detour.
    EXPECT_LT(a->remainingDistance(), flatDistance(from, to) * 1.02f);
    int f = 0;
    for (; f < 1000 && flatDistance(pos(a), to) > 0.2f; ++f) {
        frames(1);
        ASSERT_TRUE(nav.isOnMesh(pos(a))) << "frame " << f;
    }
    EXPECT_LT(flatDistance(pos(a), to), 0.2f);
    EXPECT_NEAR(pos(a).y, 0.f, 0.05f);
}

TEST_F(NavTilesTest, RebuildOfTheSameCollidersReusesEveryTileAndGivesTheSameMesh) {
    nav.settings.tileSize = kSmallTiles;
    ground(24.f);
    box("Wall", {2.f, 1.f, 0.f}, {10.f, 2.f, 1.f});
    box("Stone", {-6.f, 1.f, 6.f}, {3.f, 2.f, 3.f});
    engine::NavigationWorld::dropTileCache();
    frames(1);
    const int tiles = nav.lastBuildTilesBaked();
    ASSERT_GT(tiles, 16);
    EXPECT_EQ(nav.lastBuildTilesReused(), 0);
    const std::size_t polygons = nav.polygonCount();
    const std::vector<Sample> first = sampleMesh(13.f);
    auto expectEveryTileReused = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(nav.build());
        EXPECT_EQ(nav.lastBuildTilesBaked(), 0);
        EXPECT_EQ(nav.lastBuildTilesReused(), tiles);
        EXPECT_EQ(nav.polygonCount(), polygons);
        EXPECT_EQ(sampleMesh(13.f), first);
    };

    expectEveryTileReused("the world keeps its mesh");

    // Another grid in between makes a new mesh.
    nav.settings.tileSize = 2 * kSmallTiles;
    ASSERT_TRUE(nav.build());
    nav.settings.tileSize = kSmallTiles;
    expectEveryTileReused("the kept tiles are copied into a new mesh");

    // Baked again from nothing, on the workers, into a new mesh: the same.
    nav.settings.tileSize = 2 * kSmallTiles;
    ASSERT_TRUE(nav.build());
    engine::NavigationWorld::dropTileCache();
    nav.settings.tileSize = kSmallTiles;
    ASSERT_TRUE(nav.build());
    EXPECT_EQ(nav.lastBuildTilesBaked(), tiles);
    EXPECT_EQ(nav.polygonCount(), polygons);
    EXPECT_EQ(sampleMesh(13.f), first);
}

TEST_F(NavTilesTest, AChangedColliderRebakesOnlyTheTilesItReachesAndTheMeshAvoidsIt) {
    // Tiles wide enough that a stone fits inside one, borders included.
    nav.settings.tileSize = 2 * kSmallTiles;
    ground(60.f);
    engine::NavigationWorld::dropTileCache();
    frames(1);
    const int tiles = nav.lastBuildTilesBaked();
    engine::GameObject* stone = box("Stone", {0.f, -10.f, 0.f}, {1.f, 1.f, 1.f});
    stone->setActive(false);
    const float w = 2.f * kSmallTileWidth;
    const struct {
        glm::vec3 where;
        int baked;
        const char* what;
    } steps[] = {
        {{1.5f * w, 1.f, 1.5f * w}, 1, "added inside one tile"},
        {{1.3f * w, 1.f, 1.7f * w}, 1, "moved within that tile"},
        // The tile it left was last empty longer ago than the cache keeps.
        {{-2.5f * w, 1.f, 0.5f * w}, 2, "moved to another tile"},
        // The tile it left was empty a build ago: that one is kept.
        {{2.f * w, 1.f, 0.5f * w}, 2, "moved onto a border between two tiles"},
    };
    for (const auto& s : steps) {
        stone->setActive(true);
        stone->transform().setPosition(s.where);
        stone->getComponent<engine::BoxCollider>()->size = {1.5f, 2.f, 1.5f};
        frames(1); // the collider starts
        ASSERT_TRUE(nav.build());
        EXPECT_EQ(nav.lastBuildTilesBaked(), s.baked) << s.what;
        EXPECT_EQ(nav.lastBuildTilesBaked() + nav.lastBuildTilesReused(), tiles) << s.what;
        const glm::vec3 floor{s.where.x, 0.f, s.where.z};
        EXPECT_FALSE(nav.isOnMesh(floor)) << s.what;
        EXPECT_TRUE(nav.isOnMesh(floor + glm::vec3(2.f, 0.f, 0.f))) << s.what;
        // A walk through where it stands goes around it.
        engine::NavMeshAgent* a = agent(floor - glm::vec3(0.f, 0.f, 3.f));
        frames(1);
        ASSERT_TRUE(a->SetDestination(floor + glm::vec3(0.f, 0.f, 3.f))) << s.what;
        frames(1);
        EXPECT_GT(a->remainingDistance(), 6.3f) << s.what;
        scene.destroy(&a->gameObject());
        frames(1);
    }
}

TEST_F(NavTilesTest, AreasTheMainOneDoesNotReachStayOutAcrossTiles) {
    nav.settings.tileSize = kSmallTiles;
    ground(50.f);
    // A table too high to climb, wider than several tiles: some tiles hold
    // nothing but its top, which alone there would be their largest area.
    box("Table", {0.f, 1.f, 0.f}, {20.f, 2.f, 20.f});
    // A pit's floor, lower than any agent steps down and up again, in a
    // corner of the field.
    box("PitRim", {18.f, 1.f, 15.f}, {8.f, 2.f, 0.6f});
    box("PitRim", {18.f, 1.f, 21.f}, {8.f, 2.f, 0.6f});
    box("PitRim", {14.f, 1.f, 18.f}, {0.6f, 2.f, 6.6f});
    box("PitRim", {22.f, 1.f, 18.f}, {0.6f, 2.f, 6.6f});
    frames(1);
    ASSERT_TRUE(nav.hasMesh());
    const struct {
        glm::vec3 where;
        bool onMesh;
        const char* what;
    } cases[] = {
        {{0.f, 2.f, 0.f}, false, "the table's top at its centre"},
        {{2.f, 2.f, 2.f}, false, "the table's top inside one tile"},
        {{-8.f, 2.f, 8.f}, false, "the table's top near its edge"},
        {{18.f, 0.f, 18.f}, false, "inside the pit"},
        {{-20.f, 0.f, -20.f}, true, "the ground in one corner"},
        {{20.f, 0.f, -20.f}, true, "the ground in another"},
        {{0.f, 0.f, 15.f}, true, "the ground beside the table"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nav.isOnMesh(c.where), c.onMesh) << c.what;
    }
}

TEST_F(NavTilesTest, TwoMeshesOfTheSameTilesKeepTheirOwnLinks) {
    nav.settings.tileSize = kSmallTiles;
    ground(24.f);
    box("Wall", {2.f, 1.f, 0.f}, {10.f, 2.f, 1.f});
    // A field beside it, baked into the same rows of tiles and then taken
    // away: the tiles left in the kept mesh sit at other places in it than
    // a new mesh gives them, so the two meshes' links differ.
    engine::GameObject* far = box("Far", {-40.f, -1.f, 0.f}, {24.f, 2.f, 24.f});
    frames(1);
    far->setActive(false);
    ASSERT_TRUE(nav.build());
    const std::size_t polygons = nav.polygonCount();
    const std::vector<Sample> first = sampleMesh(13.f);
    {
        engine::NavigationWorld other;
        other.settings = nav.settings;
        ASSERT_TRUE(other.build());
        EXPECT_EQ(other.lastBuildTilesBaked(), 0);
        EXPECT_EQ(other.polygonCount(), polygons);
        // Each build walks its mesh's links to find the main area.
        ASSERT_TRUE(nav.build());
        EXPECT_EQ(nav.polygonCount(), polygons);
        EXPECT_EQ(sampleMesh(13.f), first);
    }
    EXPECT_EQ(sampleMesh(13.f), first);
    // Paths follow the links: an agent crosses the tiles' borders to its goal.
    const glm::vec3 to{9.f, 0.f, 9.f};
    engine::NavMeshAgent* a = agent({-9.f, 0.f, -9.f});
    frames(1);
    ASSERT_TRUE(a->SetDestination(to));
    for (int f = 0; f < 1000 && flatDistance(pos(a), to) > 0.2f; ++f) {
        frames(1);
    }
    EXPECT_LT(flatDistance(pos(a), to), 0.2f);
    ASSERT_TRUE(nav.build());
    EXPECT_EQ(nav.polygonCount(), polygons);
}
