/*
 * Restores the saved game when the scene starts and keeps the store in step with it afterwards:
 * the player's position, the items in cells, loose items on the ground, built objects and loot
 * boxes. Each is kept as text records under numbered keys, and a record that cannot be used is
 * logged and left out rather than stopping the load. At the end of each frame lateUpdate compares
 * the object lists with what was last stored and writes the ones that changed, while the cells are
 * written when SaveInventory is called. On a restart the clearing methods delete records and raise
 * flags, which keep the old life from being stored again while the scene reload is pending.
 */
#include "core/SaveSystem.h"

#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/text/text.h"
#include "inventory/BuildElement.h"
#include "inventory/EquipmentSlot.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/Slot.h"
#include "world/BoxWithLoot.h"

#include <algorithm>
#include <cmath>
#include <limits>

engine::Ref<SaveSystem> SaveSystem::instance;

namespace {

constexpr const char* kPositionKey = "PlayerPosition";
constexpr const char* kLooseCountKey = "map0_loose_objects";
constexpr const char* kBuildCountKey = "map0_build_objects";
// Type, ten placement numbers, hp and max_hp: 1 + 10 + 2.
constexpr std::size_t kBuildFields = 13;
constexpr const char* kLootCountKey = "map0_loot_objects";
constexpr std::size_t kLootFields = 13; // the last, id_box, may be missing

// An object marked for destruction can still be reached through its Ref until it is removed, so it
// counts as gone here too.
bool live(const engine::Ref<engine::GameObject>& ref) {
    const engine::GameObject* o = ref.get();
    return o && !o->destroyPending();
}

std::string looseKey(std::size_t index) {
    return "map0_loose_" + std::to_string(index);
}

std::string slotKey(const char* prefix, std::size_t index) {
    // Keys carry plain ASCII digits whatever the culture.
    return prefix + std::to_string(index);
}

// Both ends are inclusive. A NaN coordinate fails every comparison and so lies outside, which
// matters for loose items, whose numbers readRecord does not test for being finite.
bool inBox(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
    return glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi));
}

} // namespace

void SaveSystem::afterAwake() {
    // Not taken by a copy that its own creation removes (the engine skips those).
    instance = this;
}

void SaveSystem::fields(engine::FieldVisitor& v) {
    v.field("handSlots", handSlots);
    v.field("prefabItems", prefabItems);
    v.field("playerTransform", playerTransform);
    v.field("bagSlots", bagSlots);
    v.field("backpackSlots", backpackSlots);
    v.field("equipmentSlots", equipmentSlots);
    v.field("worldMin", worldMin);
    v.field("worldMax", worldMax);
    v.field("buildPrefabs", buildPrefabs);
    v.field("lootsPrefabs", lootsPrefabs);
}

// The position comes first, since LoadInventory lays an item that fits nowhere at the player's
// place. Such an item goes through KeepLoose, which only marks the loose list as changed; a write
// at that point would overwrite stored loose records that LoadLoose has yet to read.
void SaveSystem::start() {
    LoadPlayerPosition();
    LoadInventory();
    Load_obj();
    Load_Loot();
    LoadLoose();
}

// A clear counts only while a scene load is pending. With the flag up but no load requested,
// saving goes on as usual.
bool SaveSystem::clearedForReload(bool flag) const {
    return flag && engine::scene().loadRequested();
}

void SaveSystem::lateUpdate() {
    // The body stores its position in its own step, which may come after the
    // restart button in the same frame; the reload must still find no position.
    if (clearedForReload(m_positionCleared) && engine::store().hasKey(kPositionKey)) {
        engine::store().deleteKey(kPositionKey);
    }
    // A loose item taken this frame (into a slot) or gone leaves the list in
    // the same frame's commit as the hands that took it.
    const std::size_t before = looseItems.size();
    std::erase_if(looseItems, [](const engine::Ref<Item>& ref) {
        const Item* item = ref.get();
        return !item || item->gameObject().destroyPending() || item->gameObject().parent();
    });
    // A removal shows in the size, an addition only in m_looseChanged, because the size before was
    // taken after this frame's KeepLoose calls.
    if (m_looseChanged || looseItems.size() != before) {
        SaveLoose();
    }
    if (buildListChanged()) {
        ClearBuildPull();
    }
    // A box dropped or gone without its own save is still written this frame.
    if (lootListChanged()) {
        Save_LootBox();
    }
}

// listChanged notices only objects added or gone. The full save here also takes in built objects
// that moved or whose hp changed since the last write.
void SaveSystem::onApplicationPause(bool paused) {
    if (paused) {
        ClearBuildPull();
    }
}

void SaveSystem::onApplicationQuit() {
    ClearBuildPull();
}

// The index is a place in the list and not an identity: once a load has skipped an entry, the
// later ones move down to lower keys.
std::string SaveSystem::BuildObjectKey(int index) {
    return "map0_objects_" + std::to_string(index);
}

std::string SaveSystem::LootObjectKey(int index) {
    return "map0_loots_" + std::to_string(index);
}

namespace {

// The built objects and the loot boxes are stored alike: a count key, then
// one record per entry, "null" for an entry whose object is gone.
bool listChanged(const std::vector<engine::Ref<engine::GameObject>>& list,
                 const std::vector<bool>& stored) {
    if (list.size() != stored.size()) {
        return true;
    }
    // Example: of three stored entries the second is destroyed. live gives false against a stored
    // true, saveList writes "null" for it and sets its flag to false, and the next frame finds no
    // difference.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (live(list[i]) != stored[i]) {
            return true;
        }
    }
    return false;
}

// Writes every entry's record (`record` gives none for an object that is not
// of the list's kind), and remembers which entries were live. Only what
// differs reaches the commit; an empty list that was never stored reads as
// the default already.
template <class Record>
void saveList(const char* countKey, std::string (*key)(int),
              const std::vector<engine::Ref<engine::GameObject>>& list, std::vector<bool>& stored,
              const char* logLine, Record record) {
    engine::SaveStore& store = engine::store();
    // Gone entries are counted as well. They stay in the list, so the others keep their keys, and
    // the next load closes the gaps.
    const int n = static_cast<int>(list.size());
    if (store.hasKey(countKey) ? store.getInt(countKey, -1) != n : n != 0) {
        store.setInt(countKey, n);
    }
    stored.assign(list.size(), false);
    // After a load that closed gaps the list is shorter than before. Old records past n stay in
    // the store but are not read, since readList goes by the count, and they are written over if
    // the list grows again.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::optional<std::string> text =
            live(list[i]) ? record(*list[i]) : std::optional<std::string>();
        const std::string value = text ? *text : "null";
        const std::string k = key(static_cast<int>(i));
        if (!store.hasKey(k) || store.getText(k) != value) {
            store.setText(k, value);
        }
        stored[i] = text.has_value();
        engine::log(logLine);
    }
}

// The stored count, held to `most` so that a damaged count cannot stall the
// start on millions of missing records.
int storedCount(const char* countKey, int most) {
    // Held from above only: a negative count passes through, and the callers turn it away with
    // their test for less than 1.
    const int stored = engine::store().getInt(countKey, 0);
    const int count = std::min(stored, most);
    if (count != stored) {
        engine::logWarning(std::string(countKey) + " " + std::to_string(stored) + " is above " +
                           std::to_string(most) + "; read " + std::to_string(count));
    }
    return count;
}

// Reads records 0 .. count - 1 split at `separator`; `read` builds the entry
// or gives the reason it cannot. True when an entry was missing, "null" or
// refused, so that the list is to be stored again without gaps.
template <class Read>
bool readList(int count, std::string (*key)(int), char separator, bool logRecords, Read read) {
    engine::SaveStore& store = engine::store();
    // Accepted entries are appended in order, so a gap shifts what follows. With records 0 to 3
    // and a "null" at 1, records 2 and 3 become entries 1 and 2 and no longer match their keys
    // until the list is saved again.
    bool renumbered = false;
    for (int i = 0; i < count; ++i) {
        const std::string k = key(i);
        if (!store.hasKey(k)) {
            engine::logWarning(k + " is missing; skipped");
            renumbered = true;
            continue;
        }
        const std::string text = store.getText(k);
        if (logRecords) {
            engine::log(text);
        }
        if (text == "null") {
            renumbered = true;
            continue;
        }
        // The fields are views into text, which ends with this pass of the loop, so read must copy
        // whatever it keeps, as Load_Loot does with OpenTime.
        const std::string why = read(k, engine::records::split(text, separator));
        if (!why.empty()) {
            engine::logWarning(k + " record '" + text + "' " + why + "; skipped");
            renumbered = true;
        }
    }
    return renumbered;
}

// Fields first .. first + 9 of a placed object's record: world position,
// world rotation x/y/z/w, local scale.
struct Placement {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
};
// The fields are indexed without a check, so the caller must first make sure that first + 10 of
// them exist. With first = 1 the last one read is f[10].
std::optional<Placement> readPlacement(const std::vector<std::string_view>& f, std::size_t first) {
    float v[10];
    for (std::size_t k = 0; k < 10; ++k) {
        // Text that parses as infinity or NaN is refused too, as one such number would spoil the
        // object's whole transform.
        const std::optional<float> x = engine::text::parseFloat(f[first + k]);
        if (!x || !std::isfinite(*x)) {
            return std::nullopt;
        }
        v[k] = *x;
    }
    // glm's quaternion constructor takes w first while the record holds x, y, z, w, hence v[6] in
    // front.
    return Placement{{v[0], v[1], v[2]}, glm::quat(v[6], v[3], v[4], v[5]), {v[7], v[8], v[9]}};
}

// A stored rotation made unit length; none when it holds no rotation at all.
bool normalise(glm::quat& rotation) {
    const float length = glm::length(rotation);
    // A record of 0/0/0/0 would otherwise divide by zero, and a length close to it would turn
    // rounding noise into a direction.
    if (length < 1e-4f) {
        return false;
    }
    rotation /= length;
    return true;
}

// The index comes from a stored record, so both ends are checked before the cast. A template that
// was never set gives null as well, and the callers refuse the record in either case.
const engine::GameObject* templateAt(const std::vector<engine::Ref<engine::GameObject>>& list,
                                     int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? list[static_cast<std::size_t>(index)].get()
               : nullptr;
}

} // namespace

bool SaveSystem::buildListChanged() const {
    return listChanged(buildElements, m_buildStored);
}

bool SaveSystem::lootListChanged() const {
    return listChanged(lootElements, m_lootStored);
}

// Stores the built list through the current instance and clears nothing. Being static it may be
// called with no SaveSystem alive, and then does nothing.
void SaveSystem::ClearBuildPull() {
    if (SaveSystem* save = instance.get()) {
        save->Save_obj();
    }
}

// Writes the fields in the order Load_obj expects: type, world position, world rotation, local
// scale, hp and max_hp. A field added or removed here needs the same change in kBuildFields, or
// the next start refuses every record. An object without a BuildElement is stored as "null".
void SaveSystem::Save_obj() {
    saveList(kBuildCountKey, BuildObjectKey, buildElements, m_buildStored, "SAVE OBJ",
             [](const engine::GameObject& o) -> std::optional<std::string> {
                 const BuildElement* element = o.getComponent<BuildElement>();
                 if (!element) {
                     return std::nullopt;
                 }
                 const glm::vec3 p = o.transform().position();
                 const glm::quat r = o.transform().rotation();
                 const glm::vec3 sc = o.transform().localScale;
                 return engine::text::formatInt(element->type_elements) + "/" +
                        engine::records::joinFloats({p.x, p.y, p.z, r.x, r.y, r.z, r.w, sc.x, sc.y,
                                                     sc.z, element->hp, element->max_hp},
                                                    '/');
             });
}

void SaveSystem::Load_obj() {
    const int count = storedCount(kBuildCountKey, kMaxBuildObjects);
    // Also catches a negative count, which storedCount lets through.
    if (count < 1) {
        return;
    }
    engine::Scene& scene = engine::scene();
    const bool renumbered =
        readList(count, BuildObjectKey, '/', false,
                 [&](const std::string&, const std::vector<std::string_view>& f) -> std::string {
                     if (f.size() != kBuildFields) {
                         return f.size() < kBuildFields ? "is short" : "has extra fields";
                     }
                     const std::optional<int> type = engine::text::parseInt(f[0]);
                     std::optional<Placement> at = readPlacement(f, 1);
                     // hp and max_hp are not read back, but a record must be whole.
                     for (std::size_t k = 11; k < kBuildFields && at; ++k) {
                         const std::optional<float> x = engine::text::parseFloat(f[k]);
                         if (!x || !std::isfinite(*x)) {
                             at.reset();
                         }
                     }
                     if (!type || !at) {
                         return "does not parse";
                     }
                     const engine::GameObject* prefab = templateAt(buildPrefabs, *type);
                     if (!prefab) {
                         return "names a template outside the building templates";
                     }
                     if (!normalise(at->rotation)) {
                         return "holds no rotation";
                     }
                     // Everything that can refuse the record has been checked by now, so a refused
                     // one leaves no half-made object in the scene.
                     engine::GameObject* built =
                         scene.instantiate(*prefab, at->position, at->rotation);
                     built->transform().localScale = at->scale;
                     buildElements.emplace_back(built);
                     return "";
                 });
    // The entries just read match the store. Without these flags lateUpdate would take the whole
    // list for changed and write it in the first frame.
    m_buildStored.assign(buildElements.size(), true);
    engine::log("LOAD OBJ");
    if (renumbered) {
        // The store holds the list as it now stands, without gaps.
        ClearBuildPull();
    }
}

// OpenTime goes in as plain text, and a date can contain '/', so these records are split at '|' to
// keep it one field. The order is that of Load_Loot: type, ten placement numbers, OpenTime,
// id_box.
void SaveSystem::Save_LootBox() {
    saveList(kLootCountKey, LootObjectKey, lootElements, m_lootStored, "SAVE LOOT",
             [](const engine::GameObject& o) -> std::optional<std::string> {
                 const BoxWithLoot* box = o.getComponent<BoxWithLoot>();
                 if (!box) {
                     return std::nullopt;
                 }
                 const glm::vec3 p = o.transform().position();
                 const glm::quat r = o.transform().rotation();
                 const glm::vec3 sc = o.transform().localScale;
                 return engine::text::formatInt(box->type_box) + "|" +
                        engine::records::joinFloats(
                            {p.x, p.y, p.z, r.x, r.y, r.z, r.w, sc.x, sc.y, sc.z}, '|') +
                        "|" + box->OpenTime + "|" + engine::text::formatInt(box->id_box);
             });
}

void SaveSystem::Load_Loot() {
    const int count = storedCount(kLootCountKey, kMaxBuildObjects);
    if (count < 1) {
        return;
    }
    std::vector<int> storages; // one box per storage, or its items would show twice
    engine::Scene& scene = engine::scene();
    const bool renumbered = readList(
        count, LootObjectKey, '|', true,
        [&](const std::string& key, const std::vector<std::string_view>& f) -> std::string {
            // Thirteen fields are a full record and twelve one without id_box; any other number is
            // refused before a field is indexed.
            if (f.size() != kLootFields && f.size() != kLootFields - 1) {
                return f.size() < kLootFields - 1 ? "is short" : "has extra fields";
            }
            const std::optional<int> type = engine::text::parseInt(f[0]);
            std::optional<Placement> at = readPlacement(f, 1);
            std::optional<int> id;
            if (f.size() == kLootFields) {
                id = engine::text::parseInt(f[12]);
            }
            // A missing id_box is allowed, but one that is there and does not parse or is negative
            // refuses the record instead of falling back to the template's.
            if (!type || !at || (f.size() == kLootFields && (!id || *id < 0))) {
                return "does not parse";
            }
            const engine::GameObject* prefab = templateAt(lootsPrefabs, *type);
            // The component is required here because the storage number below and the copy's
            // fields are reached through it without another check.
            if (!prefab || !prefab->getComponent<BoxWithLoot>()) {
                return "names a template outside the loot-box templates";
            }
            // A record without id_box takes its template's number. Two such records of one type
            // therefore name the same storage, and the second is refused.
            const int storage = id ? *id : prefab->getComponent<BoxWithLoot>()->id_box;
            if (std::find(storages.begin(), storages.end(), storage) != storages.end()) {
                return "shares its storage with an earlier box";
            }
            if (!normalise(at->rotation)) {
                return "holds no rotation";
            }
            const std::string openTime(f[11]);
            // An unreadable date does not refuse the record: the box keeps its storage and gets
            // the text as it stands. An empty one is accepted without a warning.
            if (!openTime.empty() && !engine::text::parseDateTime(openTime)) {
                engine::logWarning(key + " OpenTime '" + openTime +
                                   "' does not read as a date; the wait counts as over");
            }
            // Claimed only now, when nothing can refuse the record any more; a refused box must
            // not block a later one that names the same storage.
            storages.push_back(storage);
            engine::GameObject* copy = scene.instantiate(*prefab, at->position, at->rotation);
            copy->transform().localScale = at->scale;
            BoxWithLoot* box = copy->getComponent<BoxWithLoot>();
            box->OpenTime = openTime;
            box->id_box = storage;
            lootElements.emplace_back(copy);
            return "";
        });
    m_lootStored.assign(lootElements.size(), true);
    engine::log("LOAD Loot");
    if (renumbered) {
        Save_LootBox(); // the list as it now stands, without gaps
    }
}

// Puts an item lying in the world on the list of those saved. Null, an item inside another object,
// one about to be destroyed and one already listed are ignored, so a second call for the same item
// changes nothing.
void SaveSystem::KeepLoose(Item* item) {
    if (!item || item->gameObject().parent() || item->gameObject().destroyPending()) {
        return;
    }
    if (std::find(looseItems.begin(), looseItems.end(), item) != looseItems.end()) {
        return;
    }
    // The front of the list is the oldest entry. At the limit it is destroyed and its place given
    // to the new item, so the list never grows past kMaxLooseItems here; if it is already gone,
    // only its entry is removed.
    if (looseItems.size() >= kMaxLooseItems) {
        if (Item* oldest = looseItems.front().get()) {
            engine::scene().destroy(&oldest->gameObject());
        }
        looseItems.erase(looseItems.begin());
    }
    looseItems.emplace_back(item);
    // Written once at the end of the frame's steps: a felled node adds
    // several drops in one frame.
    m_looseChanged = true;
}

void SaveSystem::SaveLoose() {
    m_looseChanged = false;
    // ClearInventory has deleted these records, and its flag covers loose items as well as cells.
    // Writing them now would carry the old items over into the reloaded scene.
    if (clearedForReload(m_handSlotsCleared)) {
        return;
    }
    engine::SaveStore& store = engine::store();
    // Counts the records written, not the entries passed, so that a skipped item leaves no hole in
    // the keys.
    std::size_t n = 0;
    for (const auto& ref : looseItems) {
        const Item* item = ref.get();
        if (!item || item->gameObject().destroyPending()) {
            continue;
        }
        const glm::vec3 p = item->transform().position();
        // The first three fields are those of a cell's record, which lets readRecord read both
        // kinds; the position makes six. The rotation is not stored.
        const std::string record = engine::text::formatInt(item->itemID) + "/" +
                                   engine::text::formatInt(item->amountInStack) + "/" +
                                   engine::records::joinFloats({item->hp, p.x, p.y, p.z}, '/');
        const std::string key = looseKey(n++);
        if (!store.hasKey(key) || store.getText(key) != record) {
            store.setText(key, record);
        }
    }
    // Removes what a longer list left behind: with m_looseStored at 5 and n at 3, records 3 and 4
    // are deleted.
    for (std::size_t i = n; i < static_cast<std::size_t>(std::max(m_looseStored, 0)); ++i) {
        store.deleteKey(looseKey(i));
    }
    m_looseStored = static_cast<int>(n);
    if (store.getInt(kLooseCountKey, -1) != m_looseStored) {
        store.setInt(kLooseCountKey, m_looseStored);
    }
}

void SaveSystem::LoadLoose() {
    engine::SaveStore& store = engine::store();
    const int stored = store.getInt(kLooseCountKey, 0);
    const int count = std::clamp(stored, 0, static_cast<int>(kMaxLooseItems));
    if (count != stored) {
        engine::logWarning(std::string(kLooseCountKey) + " " + std::to_string(stored) +
                           " is out of 0.." + std::to_string(kMaxLooseItems) + "; read " +
                           std::to_string(count));
    }
    // Entries past the count read are left unread, as every stored list does.
    m_looseStored = count;
    // A count out of range is enough to save the list again, which puts the stored count right.
    bool dropped = count != stored;
    engine::Scene& scene = engine::scene();
    for (int i = 0; i < count; ++i) {
        const std::string key = looseKey(static_cast<std::size_t>(i));
        std::vector<float> at; // x, y, z
        const std::optional<SlotRecord> record = readRecord(key, 6, &at);
        // A refused record may leave fewer than three numbers in at, so the test for a record must
        // come before they are indexed.
        if (!record || !inBox({at[0], at[1], at[2]}, worldMin, worldMax)) {
            if (record) {
                engine::logWarning(key + " record '" + store.getText(key) +
                                   "' lies outside the world; dropped");
            }
            dropped = true;
            continue;
        }
        // readRecord found this id through TemplateOf, so the index is in range and the template
        // carries an Item; the same holds for the copy's component below.
        const engine::GameObject& prefab = *prefabItems[static_cast<std::size_t>(record->itemID)];
        engine::GameObject* loose =
            scene.instantiate(prefab, {at[0], at[1], at[2]}, prefab.transform().rotation());
        Item* item = loose->getComponent<Item>();
        item->amountInStack = record->amount;
        item->hp = record->hp;
        // Added directly, since KeepLoose would mark the list as changed although it has just come
        // from the store.
        looseItems.emplace_back(item);
    }
    if (dropped) {
        SaveLoose(); // the list renumbered without the bad entries
    }
}

// Ties each vector of cells to its key prefix in one place. Loading, saving, clearing and the
// search for a free cell all walk this list, so a new kind of cell belongs here and in
// acceptsHere. The pointers lead to this object's own vectors.
std::vector<SaveSystem::CellList> SaveSystem::cellLists() {
    // Equipment first: a worn backpack decides which backpack cells are open.
    return {{Cells::Equipment, "equipSlots_", &equipmentSlots},
            {Cells::Hand, "handSlots_", &handSlots},
            {Cells::Bag, "bagSlots_", &bagSlots},
            {Cells::Backpack, "backpackSlots_", &backpackSlots}};
}

// An item's id is its index in prefabItems, so reordering that list would turn saved items into
// others. Null stands for an id out of range, an unset template or one without an Item.
const Item* SaveSystem::TemplateOf(int itemID) const {
    if (itemID < 0 || static_cast<std::size_t>(itemID) >= prefabItems.size()) {
        return nullptr;
    }
    const engine::GameObject* prefab = prefabItems[static_cast<std::size_t>(itemID)].get();
    return prefab ? prefab->getComponent<Item>() : nullptr;
}

// Null also when there is no SaveSystem, so callers have to check the result.
const Item* SaveSystem::CatalogueItem(int itemID) {
    const SaveSystem* save = instance.get();
    return save ? save->TemplateOf(itemID) : nullptr;
}

// The prefix has to stay the one cellLists gives the hand cells, or this key would name other
// records than those saved.
std::string SaveSystem::HandSlotKey(int index) {
    return slotKey("handSlots_", static_cast<std::size_t>(index));
}

Item* SaveSystem::HeldItem(const engine::GameObject& cell) {
    // An empty cell has only its fixed children, so the number is checked before the item's child
    // is asked for.
    if (cell.childCount() <= Slot::kFixedChildren) {
        return nullptr;
    }
    const engine::GameObject* child = cell.child(Slot::kItemChild);
    Item* item = child->getComponent<Item>();
    // A stack sold or eaten this frame is still a child until the frame ends;
    // writing it would bring it back after a restart.
    return item && !child->destroyPending() ? item : nullptr;
}

// Brings the stored records in line with the cells: a filled cell has its record, an empty one has
// none.
void SaveSystem::SaveInventory() {
    // Until the reload the cells still hold the old items, and saving them would undo
    // ClearInventory.
    if (clearedForReload(m_handSlotsCleared)) {
        return;
    }
    engine::SaveStore& store = engine::store();
    for (const CellList& list : cellLists()) {
        for (std::size_t i = 0; i < list.cells->size(); ++i) {
            const engine::GameObject* cell = (*list.cells)[i].get();
            if (!cell) {
                continue; // a missing cell keeps whatever it had
            }
            const std::string key = slotKey(list.prefix, i);
            if (const Item* item = HeldItem(*cell)) {
                const std::string record = engine::text::formatInt(item->itemID) + "/" +
                                           engine::text::formatInt(item->amountInStack) + "/" +
                                           engine::text::formatFloat(item->hp);
                // Every change saves every cell; only the records that differ
                // reach the next commit.
                if (!store.hasKey(key) || store.getText(key) != record) {
                    store.setText(key, record);
                }
            } else if (store.hasKey(key)) {
                // Without this an item moved from one cell to another would keep its old record
                // and stand in both after the next start.
                store.deleteKey(key);
            }
        }
    }
    engine::log("SAve inv");
}

// Reads itemID/amount/hp and appends any fields after the third to rest, which may be null only
// when fields is 3. Gives none, after logging the reason, when the record cannot be used; the
// caller decides whether to delete it.
std::optional<SaveSystem::SlotRecord>
SaveSystem::readRecord(const std::string& key, std::size_t fields, std::vector<float>* rest) {
    const std::string text = engine::store().getText(key);
    auto skip = [&](const std::string& why) {
        engine::logWarning(key + " record '" + text + "' " + why + "; dropped");
        return std::nullopt;
    };
    const std::vector<std::string_view> f = engine::records::split(text, '/');
    if (f.size() != fields) {
        return skip(f.size() < fields ? "is short" : "has extra fields");
    }
    const std::optional<int> id = engine::text::parseInt(f[0]);
    const std::optional<int> amount = engine::text::parseInt(f[1]);
    // Read as a double and narrowed, as the record was written from a float.
    const std::optional<float> hp = engine::text::parseFloat(f[2]);
    if (!id || !amount || !hp) {
        return skip("does not parse");
    }
    for (std::size_t i = 3; i < fields; ++i) {
        const std::optional<float> v = engine::text::parseFloat(f[i]);
        if (!v) {
            return skip("does not parse");
        }
        rest->push_back(*v);
    }
    const Item* kind = TemplateOf(*id);
    if (!kind) {
        return skip("names an item outside the catalogue");
    }
    // Zero and negative amounts are both refused here, so an accepted record holds at least one
    // item.
    if (*amount < 1) {
        return skip("holds an empty stack");
    }
    SlotRecord record{*id, *amount, *hp};
    // A limit below 1 counts as 1. With a limit of 20 a stored 25 is kept as 20, and clamped makes
    // LoadInventory write the reduced amount back.
    if (record.amount > std::max(kind->maxStackSize, 1)) {
        record.amount = std::max(kind->maxStackSize, 1);
        record.clamped = true;
        engine::logWarning(key + " record '" + text + "' holds more than a stack of " +
                           kind->name_item + "; kept " + std::to_string(record.amount));
    }
    return record;
}

bool SaveSystem::acceptsHere(Cells kind, std::size_t index, const engine::GameObject& cell,
                             const Item& prefab) const {
    if (Slot::HoldsItem(cell)) {
        return false; // only child 3 counts; a second stack would be lost out of sight
    }
    const Inventory* inventory = Inventory::instance.get();
    // Without an Inventory the hand cells count as usable, but the backpack cells as closed, since
    // the number of open ones cannot be read.
    switch (kind) {
    case Cells::Hand:
        return !inventory || inventory->HandSlotUsable(static_cast<int>(index));
    case Cells::Bag:
        return true;
    case Cells::Backpack:
        // Cells open from the front: with backPack_slots at 4, indexes 0 to 3 accept an item and 4
        // does not.
        return inventory && static_cast<int>(index) < inventory->backPack_slots;
    case Cells::Equipment: {
        const EquipmentSlot* equipment = cell.getComponent<EquipmentSlot>();
        return equipment && equipment->equipmentType == prefab.equipmentType;
    }
    }
    return false;
}

// Tries hand, bag and backpack cells in that order and gives the first that accepts the item, or
// null. A filled cell is turned down, so the caller must fill the one it gets before asking again,
// or it gets the same one.
engine::GameObject* SaveSystem::freeOpenCell(const Item& prefab) {
    for (const CellList& list : cellLists()) {
        if (list.kind == Cells::Equipment) {
            continue; // worn things are put on by the player
        }
        for (std::size_t i = 0; i < list.cells->size(); ++i) {
            engine::GameObject* cell = (*list.cells)[i].get();
            if (cell && acceptsHere(list.kind, i, *cell, prefab)) {
                return cell;
            }
        }
    }
    return nullptr;
}

// Expects a cell that acceptsHere has approved and a record from readRecord; neither the cell's
// contents nor the item id is checked again.
void SaveSystem::putInCell(engine::GameObject& cell, const SlotRecord& record) {
    engine::Scene& scene = engine::scene();
    const engine::GameObject& prefab = *prefabItems[static_cast<std::size_t>(record.itemID)];
    {
        // Hidden before it wakes: an item in a slot never joins the world.
        engine::Scene::Batch batch(scene);
        engine::GameObject* copy = scene.instantiate(prefab, &cell);
        copy->setActive(false);
        Item* item = copy->getComponent<Item>();
        item->amountInStack = record.amount;
        item->hp = record.hp;
    }
    // The slot looks at its contents only after the batch has ended and the item has its amount
    // and hp.
    if (Slot* slot = cell.getComponent<Slot>()) {
        slot->CheckForItem();
    }
}

// Calls Equip on the equipment cells, empty ones included. It has to run before the backpack cells
// are loaded, because acceptsHere goes by the number of open cells.
void SaveSystem::applyEquipment() {
    for (auto& cell : equipmentSlots) {
        if (EquipmentSlot* e = cell ? cell->getComponent<EquipmentSlot>() : nullptr) {
            e->Equip();
        }
    }
}

// Works in two passes. The first puts records back in their own cells; only then are the homeless
// ones placed, so that a moved item cannot take a cell whose own record is still to be read.
void SaveSystem::LoadInventory() {
    engine::log("load");
    engine::SaveStore& store = engine::store();
    // Records that cannot go back where they were: a locked hand cell, a
    // closed backpack cell, an equipment cell of another kind.
    std::vector<std::pair<std::string, SlotRecord>> homeless;
    bool changed = false;
    for (const CellList& list : cellLists()) {
        for (std::size_t i = 0; i < list.cells->size(); ++i) {
            engine::GameObject* cell = (*list.cells)[i].get();
            const std::string key = slotKey(list.prefix, i);
            if (!cell || !store.hasKey(key)) {
                continue;
            }
            const std::optional<SlotRecord> record = readRecord(key, 3, nullptr);
            if (!record) {
                store.deleteKey(key); // damaged: it can never be restored
                continue;
            }
            const Item& prefab = *TemplateOf(record->itemID);
            changed = changed || record->clamped;
            if (acceptsHere(list.kind, i, *cell, prefab)) {
                putInCell(*cell, *record);
            } else {
                homeless.emplace_back(key, *record);
            }
        }
        if (list.kind == Cells::Equipment) {
            applyEquipment(); // a worn backpack opens its cells before they are filled
        }
    }
    for (const auto& [key, record] : homeless) {
        changed = true;
        const Item& prefab = *TemplateOf(record.itemID);
        if (engine::GameObject* cell = freeOpenCell(prefab)) {
            engine::logWarning(key + ": its cell cannot hold the item now; moved to " +
                               cell->name());
            putInCell(*cell, record);
            continue;
        }
        // Nowhere to put it: it lies at the player's feet rather than vanish.
        engine::logWarning(key + ": no free open slot for the item; it lies by the player");
        engine::Scene& scene = engine::scene();
        // The player already stands at the restored position, since start loads it first. With no
        // player set the item lies at the world's origin.
        const glm::vec3 at =
            playerTransform ? playerTransform->transform().position() : glm::vec3(0.f);
        engine::GameObject* loose =
            scene.instantiate(*prefabItems[static_cast<std::size_t>(record.itemID)], at,
                              glm::quat(1.f, 0.f, 0.f, 0.f));
        Item* item = loose->getComponent<Item>();
        item->amountInStack = record.amount;
        item->hp = record.hp;
        // Puts the item among the loose ones, so that it is stored there now that it has no cell.
        KeepLoose(item);
    }
    // A moved item's record is still under its old key. This save deletes or replaces it;
    // otherwise the item would be read from there again at the next start.
    if (changed) {
        // The store says where everything is now.
        SaveInventory();
    }
}

// A missing key is an ordinary case, as in a new game or after ClearlayerPosition: the player
// stays where the scene puts him and nothing is logged.
void SaveSystem::LoadPlayerPosition() {
    engine::SaveStore& store = engine::store();
    if (!store.hasKey(kPositionKey)) {
        return;
    }
    const std::string text = store.getText(kPositionKey);
    const auto p = engine::records::parseFloats(text, '/', 3);
    const char* why = nullptr;
    if (!p) {
        why = "does not parse";
    } else if (!inBox({(*p)[0], (*p)[1], (*p)[2]}, worldMin, worldMax)) {
        why = "lies outside the world";
    }
    if (why) {
        // Dropped, or the player would start in the void at every start.
        engine::logWarning(std::string(kPositionKey) + " record '" + text + "' " + why +
                           "; the player starts at the scene's start");
        store.deleteKey(kPositionKey);
        return;
    }
    if (playerTransform) {
        playerTransform->transform().localPosition = {(*p)[0], (*p)[1], (*p)[2]};
    }
}

// Deleting the key is not enough, as the position may be stored again before the reload. The flag
// lets lateUpdate delete it again for as long as the load is pending.
void SaveSystem::ClearlayerPosition() {
    m_positionCleared = true;
    engine::SaveStore& store = engine::store();
    if (store.hasKey(kPositionKey)) {
        store.deleteKey(kPositionKey);
    }
}

// Deletes the records of cells and loose items but leaves the objects themselves in the scene, as
// well as the records of built objects and loot boxes. The flag goes up first and keeps
// SaveInventory and SaveLoose from writing while a reload is pending.
void SaveSystem::ClearInventory() {
    engine::log("clear");
    m_handSlotsCleared = true;
    engine::SaveStore& store = engine::store();
    for (const CellList& list : cellLists()) {
        for (std::size_t i = 0; i < list.cells->size(); ++i) {
            // Goes by index without looking at the cell, so the record of a missing cell, which
            // SaveInventory leaves alone, is deleted too.
            const std::string key = slotKey(list.prefix, i);
            if (store.hasKey(key)) {
                store.deleteKey(key);
            }
        }
    }
    // What was let go of goes with the life: a new one starts in a tidy world.
    for (int i = 0; i < m_looseStored; ++i) {
        // The loop goes by the number of records stored, not by looseItems, which may hold drops
        // not yet written.
        store.deleteKey(looseKey(static_cast<std::size_t>(i)));
    }
    store.deleteKey(kLooseCountKey);
    m_looseStored = 0;
}

// Appends a delivery under the next free index. With PostBoxCount at 2, item 7 and a count of 3
// store "7/3" under PostBoxElement_2, and PostBoxCount becomes 3.
void SaveSystem::AddPostbox(int id_obj, int count) {
    engine::SaveStore& store = engine::store();
    int n = store.getInt("PostBoxCount", 0);
    if (n < 0) {
        engine::logWarning("PostBoxCount " + std::to_string(n) + " is negative; counting from 0");
        n = 0;
    }
    // At the largest int, n + 1 would overflow, so the delivery is refused before anything is
    // written.
    if (n == std::numeric_limits<int>::max()) {
        engine::logWarning("PostBoxCount is at its limit; delivery of item " +
                           std::to_string(id_obj) + " not added");
        return;
    }
    int active = std::max(store.getInt("ActivePostBoxCount", 0), 0);
    // This count names no key, so at its limit it just stays there and the delivery is still
    // added.
    active = active < std::numeric_limits<int>::max() ? active + 1 : active;
    store.setText("PostBoxElement_" + std::to_string(n),
                  engine::text::formatInt(id_obj) + "/" + engine::text::formatInt(count));
    store.setInt("PostBoxCount", n + 1);
    store.setInt("ActivePostBoxCount", active);
}
