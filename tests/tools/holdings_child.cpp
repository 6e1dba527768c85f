// The real game, headless, telling what the player owns at every frame; the
// holdings kill test runs it.
// Usage: holdings_child DATA_DIR SAVE_DIR [REPLAY FRAMES PACE_US [KEY=INT...]]
// With a replay it plays FRAMES frames of 0.02 s, one every PACE_US
// microseconds, and before each frame's store commit writes the frame's
// holdings line to stdout; the KEY=INT pairs are stored before the game
// starts (a tutorial step, coins). Without one it starts the game on the save, runs
// until the game scene has started, writes that line once and quits.
//
// A holdings line: the progress, coins, syringes, the next daily gift, the
// postbox's waiting count and records ("P<p>=id/count"), then every
// inventory and equipment cell that
// holds an item ("name=id/amount/wear"), every loot point's loot lying in the
// world ("L<id>=<itemID>"), every item the player let go of or felled free
// ("W=id/amount@x,y,z"), every grass point's standing nodes
// ("G<id>=<0/1 per node>"), every construction site's handed-over amounts
// ("S<name>=a,b,c", "+done" once finished) and the build list's entries
// ("O=<count>"), then the hit points in every enemy point's stored record
// ("E<id><kind>=<hp>", kind r, b or s, "-" without a record) and the loot
// boxes lying in the world ("B=<count>"). With the preset "child_fight=1"
// in the save, every live enemy loses 10 hit points every eighth frame, as
// tool hits take them.
#include "app/GameSession.h"
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "inventory/BuildElements.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "world/BoxWithLoot.h"
#include "world/EnemyController.h"
#include "world/GrassPoint.h"
#include "world/LootPoint.h"
#include "world/MobPoint.h"
#include "world/ResourcesItem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// " E<id><kind>=<hp>" from the point's stored record, as a restart reads it.
std::string enemyRecord(const MobPoint& point, const engine::SaveStore& store) {
    const char* kinds = "rbs";
    const EnemyController* prefab =
        point.prefab_enemy ? point.prefab_enemy->getComponent<EnemyController>() : nullptr;
    const int kind = prefab ? static_cast<int>(prefab->type) : 0;
    std::string hp = "-";
    if (store.hasKey(point.EnemyKey())) {
        std::istringstream record(store.getText(point.EnemyKey()));
        std::string field;
        for (int k = 0; k <= 10 && std::getline(record, field, '|'); ++k) {
            hp = k == 10 ? field : "?";
        }
    }
    return " E" + std::to_string(point.id_object) + kinds[std::clamp(kind, 0, 2)] + "=" + hp;
}

std::string holdings(engine::Runtime& rt) {
    std::ostringstream line;
    const PlayerInformation* player = PlayerInformation::instance.get();
    line << "p=" << (player ? engine::text::formatFloat(player->progress) : "-");
    const engine::SaveStore& store = *rt.store();
    line << " c=" << store.getInt("coins", 0) << " s=" << store.getInt("syringe", 0)
         << " g=" << store.getInt("id_gift", -1) << " a=" << store.getInt("ActivePostBoxCount", 0);
    for (int p = 0; p < store.getInt("PostBoxCount", 0); ++p) {
        const std::string record = store.getText("PostBoxElement_" + std::to_string(p), "null");
        if (record != "null") {
            line << " P" << p << "=" << record;
        }
    }
    if (const Inventory* inventory = Inventory::instance.get()) {
        auto cells = [&](const std::vector<engine::Ref<Slot>>& slots) {
            for (const auto& s : slots) {
                if (const Item* item = s ? Slot::ItemIn(s->gameObject()) : nullptr) {
                    line << " " << s->gameObject().name() << "=" << item->itemID << "/"
                         << item->amountInStack << "/" << engine::text::formatFloat(item->hp);
                }
            }
        };
        cells(inventory->slots);
        cells(inventory->equipSlots);
    }
    if (const SaveSystem* save = SaveSystem::instance.get()) {
        std::vector<std::string> loose;
        for (const auto& ref : save->looseItems) {
            if (const Item* item = ref.get(); item && !item->gameObject().destroyPending()) {
                const glm::vec3 p = item->transform().position();
                char at[96];
                std::snprintf(at, sizeof at, "@%.2f,%.2f,%.2f", p.x, p.y, p.z);
                loose.push_back(" W=" + std::to_string(item->itemID) + "/" +
                                std::to_string(item->amountInStack) + at);
            }
        }
        std::sort(loose.begin(), loose.end());
        for (const std::string& l : loose) {
            line << l;
        }
        line << " O=" << save->buildElements.size();
    }
    std::vector<std::string> mobs;
    int boxes = 0;
    rt.scene.forEachLiveComponent([&](engine::Component& c) {
        if (const auto* point = dynamic_cast<const LootPoint*>(&c)) {
            const engine::GameObject* loot = point->current_loot.get();
            const Item* item = loot ? loot->getComponent<Item>() : nullptr;
            if (item && !loot->parent() && !loot->destroyPending()) {
                line << " L" << point->id_object << "=" << item->itemID;
            }
        } else if (const auto* site = dynamic_cast<const BuildElements*>(&c)) {
            line << " S" << site->keyName() << "=";
            for (std::size_t k = 0; k < site->itemsNeeded.size(); ++k) {
                line << (k ? "," : "") << site->itemsNeeded[k].amountCurrent;
            }
            line << (site->finished() ? "+done" : "");
        } else if (const auto* mob = dynamic_cast<const MobPoint*>(&c)) {
            mobs.push_back(enemyRecord(*mob, store));
        } else if (const auto* grass = dynamic_cast<const GrassPoint*>(&c)) {
            line << " G" << grass->id_object << "=";
            for (const auto& node : grass->resources) {
                line << (node && node->gameObject().activeSelf() ? '1' : '0');
            }
        }
    });
    for (const std::string& m : mobs) {
        line << m;
    }
    // The world save's loot list: a box dropped this frame is on it at once.
    if (const SaveSystem* save = SaveSystem::instance.get()) {
        for (const auto& ref : save->lootElements) {
            const engine::GameObject* o = ref.get();
            boxes += o && !o->destroyPending() && o->getComponent<BoxWithLoot>() ? 1 : 0;
        }
    }
    if (!mobs.empty() || boxes > 0) {
        line << " B=" << boxes;
    }
    line << "\n";
    return line.str();
}

// Tool hits on every live enemy, every eighth frame of the game scene.
class EnemyFight : public engine::FrameSystem {
public:
    void pointerEvents(engine::Runtime& rt) override {
        if (rt.scene.currentSceneIndex() != 1 || ++m_frames % 8 != 0) {
            return;
        }
        rt.scene.forEachLiveComponent([](engine::Component& c) {
            if (auto* enemy = dynamic_cast<EnemyController*>(&c); enemy && enemy->hp > 0.f) {
                enemy->hp -= 10.f;
                enemy->SetAgressive();
            }
        });
    }

private:
    long long m_frames = 0;
};

// Writes the line before the store commits the frame, so that every state
// the save can hold after a kill has been written out first.
class HoldingsTrace : public engine::FrameSystem {
public:
    void draw(engine::Runtime& rt) override {
        if (rt.scene.currentSceneIndex() == 1) {
            last = holdings(rt);
            if (echo) {
                const std::string line = std::to_string(rt.time.frameCount) + " " + last;
                if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) {
                    std::_Exit(4);
                }
            }
        }
    }
    bool echo = true;
    std::string last;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc < 6) {
        std::fprintf(stderr, "usage: %s DATA_DIR SAVE_DIR [REPLAY FRAMES PACE_US [KEY=INT...]]\n",
                     argv[0]);
        return 2;
    }
    engine::MemoryLogSink quiet;
    engine::ScopedLogSink guard(quiet);
    Options options;
    options.headless = true;
    options.dataDir = argv[1];
    options.saveDir = argv[2];
    options.culture = "en-US";
    const bool playing = argc >= 6;
    if (playing) {
        options.replay = argv[3];
    }
    int exitCode = 0;
    std::unique_ptr<GameSession> session = GameSession::open(options, std::cerr, exitCode);
    if (!session) {
        return exitCode;
    }
    for (int i = 6; i < argc; ++i) {
        const std::string preset = argv[i];
        const auto equals = preset.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "bad preset '%s'\n", argv[i]);
            return 2;
        }
        session->store().setInt(preset.substr(0, equals), std::stoi(preset.substr(equals + 1)));
    }
    auto trace = std::make_unique<HoldingsTrace>();
    HoldingsTrace& t = *trace;
    t.echo = playing;
    session->addSystem(std::move(trace));
    if (session->store().getInt("child_fight", 0) != 0) {
        session->addSystem(std::make_unique<EnemyFight>());
    }
    session->boot();
    if (!playing) {
        // The boot frame loads scene 1; its first frame runs every start-up.
        for (int i = 0; i < 3 && t.last.empty(); ++i) {
            session->frame(0.02f);
        }
        std::cout << t.last << std::flush;
        session->quit();
        return t.last.empty() ? 5 : 0;
    }
    const long long frames = std::stoll(argv[4]);
    const auto pace = std::chrono::microseconds(std::stoll(argv[5]));
    for (long long f = 0; f < frames; ++f) {
        session->frame(0.02f);
        std::this_thread::sleep_for(pace);
    }
    session->quit();
    return 0;
}
