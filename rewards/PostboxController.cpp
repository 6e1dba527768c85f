/*
 * Lists the deliveries waiting in the save store and builds one entry for each when the postbox
 * opens. A delivery is a text record under a numbered key, either "id/count" or "null" once it is
 * claimed or dropped. At scene start the two stored counters are brought in line with the records,
 * and the button then shows while the active counter is above zero. Reading a record can change
 * the store, because a damaged one is overwritten with "null" on the spot.
 */
#include "rewards/PostboxController.h"

#include "core/SaveSystem.h"
#include "engine/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "engine/ui/rect_transform.h"
#include "inventory/Item.h"
#include "rewards/PostboxElement.h"
#include "rewards/StoreChecks.h"

#include <algorithm>
#include <string_view>

namespace {
constexpr const char* kOwner = "PostboxController";
// One more than the highest delivery number in use, not the number of deliveries that wait;
// kActive holds that.
constexpr const char* kCount = "PostBoxCount";
constexpr const char* kActive = "ActivePostBoxCount";
constexpr std::string_view kPrefix = "PostBoxElement_";

// Dropped is returned only by the call that overwrites the record; later reads of it give Claimed.
// NoCatalogue leaves the record untouched.
enum class Record { Missing, Claimed, Waiting, Dropped, NoCatalogue };

// Fills out only when it returns Waiting.
Record read(int p, PostboxController::Delivery& out) {
    engine::SaveStore& store = engine::store();
    const std::string key = PostboxController::ElementKey(p);
    if (!store.hasKey(key)) {
        return Record::Missing;
    }
    // Logs the old text before overwriting it, as it is lost afterwards.
    auto drop = [&](const std::string& why) {
        engine::logWarning(std::string(kOwner) + ": " + key + " \"" + store.getText(key) + "\" " +
                           why + "; dropped");
        store.setText(key, "null");
        return Record::Dropped;
    };
    // Has its own message, because drop() quotes the record as text and here there is none.
    if (rewards::HoldsOtherThanText(key)) {
        engine::logWarning(std::string(kOwner) + ": " + key + " holds no text; dropped");
        store.setText(key, "null");
        return Record::Dropped;
    }
    const std::string text = store.getText(key);
    if (text == "null") {
        return Record::Claimed;
    }
    // "12/3" splits at the first slash into item 12 and count 3.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return drop("has no \"/\"");
    }
    const auto id = engine::text::parseInt(std::string_view(text).substr(0, slash));
    const auto count = engine::text::parseInt(std::string_view(text).substr(slash + 1));
    if (!id || !count) {
        return drop("does not read as two integers");
    }
    // Comes after the format checks, so a malformed record is dropped even when no catalogue is
    // loaded.
    if (!SaveSystem::instance) {
        // Without the catalogue nothing can be checked; kept for later.
        return Record::NoCatalogue;
    }
    if (!SaveSystem::CatalogueItem(*id)) {
        return drop("names no item of the catalogue");
    }
    if (*count < 1) {
        return drop("delivers fewer than 1");
    }
    out = {*id, *count};
    return Record::Waiting;
}

// The delivery numbers that have a text record, ascending; found from the
// records, so a huge or damaged count costs nothing.
std::vector<int> recordNumbers() {
    std::vector<int> numbers;
    engine::store().forEachText([&](const std::string& key, const std::string&) {
        // The key must be longer than the prefix: all_of is true for an empty range, so a bare
        // prefix would otherwise pass as digits.
        if (key.size() > kPrefix.size() && key.compare(0, kPrefix.size(), kPrefix) == 0) {
            const std::string digits = key.substr(kPrefix.size());
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                // A run of digits can still be too long for an int, hence the test of the parsed
                // result.
                if (const auto n = engine::text::parseInt(digits); n && *n >= 0) {
                    numbers.push_back(*n);
                }
            }
        }
    });
    // Callers depend on the order: checkStored() takes the last number as the highest, and Open()
    // stops at the first one beyond the count.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
} // namespace

void PostboxController::fields(engine::FieldVisitor& v) {
    v.field("element", element);
    v.field("grid", grid);
    v.field("postBoxButton", postBoxButton);
    v.field("entryHeight", entryHeight);
}

std::string PostboxController::ElementKey(int p) {
    return std::string(kPrefix) + std::to_string(p);
}

// Nullopt covers every state but Waiting, and a damaged record is dropped by this call as well.
std::optional<PostboxController::Delivery> PostboxController::ReadDelivery(int p) {
    Delivery d;
    if (read(p, d) == Record::Waiting) {
        return d;
    }
    return std::nullopt;
}

void PostboxController::checkStored() {
    engine::SaveStore& store = engine::store();
    rewards::DropUnlessInt(kCount, kOwner);
    rewards::DropUnlessInt(kActive, kOwner);
    // Claimed records are included, so their numbers are not given out again.
    const std::vector<int> numbers = recordNumbers();
    const int count = store.getInt(kCount, 0);
    // A count behind the records would make the next delivery overwrite one.
    const int needed = numbers.empty() ? 0 : numbers.back() + 1;
    // Records 0 and 3 need a count of 4: a stored 2 is raised to 4, a stored 6 stays.
    if (count < needed || count < 0) {
        engine::logWarning(std::string(kOwner) + ": PostBoxCount " + std::to_string(count) +
                           " is behind the records; set to " + std::to_string(needed));
        store.setInt(kCount, needed);
    }
    // Without the catalogue read() reports no record as Waiting, and the active counter would be
    // wrongly set to 0.
    if (!SaveSystem::instance) {
        return;
    }
    int waiting = 0;
    for (int p : numbers) {
        Delivery d;
        // Damaged records are dropped during this pass and so are left out of the total written
        // below.
        waiting += read(p, d) == Record::Waiting ? 1 : 0;
    }
    const int active = store.getInt(kActive, 0);
    if (active != waiting) {
        engine::logWarning(std::string(kOwner) + ": ActivePostBoxCount " + std::to_string(active) +
                           " disagrees with the records; set to " + std::to_string(waiting));
        store.setInt(kActive, waiting);
    }
}

void PostboxController::start() {
    checkStored();
}

void PostboxController::update() {
    setShown(postBoxButton, engine::store().getInt(kActive, 0) > 0);
}

// The window is the grid's ancestor three levels up, so moving the grid within the hierarchy
// changes what is shown and hidden. Null when the grid is unset or the chain is shorter.
engine::GameObject* PostboxController::window() const {
    engine::GameObject* o = grid.get();
    for (int up = 0; up < 3 && o; ++up) {
        o = o->parent();
    }
    return o;
}

void PostboxController::Open() {
    engine::SaveStore& store = engine::store();
    const int count = store.getInt(kCount, 0);
    int row = 0;
    for (int p : recordNumbers()) {
        if (p >= count) {
            break;
        }
        Delivery d;
        const Record r = read(p, d);
        if (r == Record::Dropped) {
            // The record was still part of the active counter until this read dropped it; the
            // floor of 0 keeps the counter from going negative.
            store.setInt(kActive, std::max(store.getInt(kActive, 0) - 1, 0));
        }
        if (r != Record::Waiting || !element || !grid) {
            continue;
        }
        engine::GameObject* entry = engine::scene().instantiate(*element, grid.get());
        entry->setActive(true);
        if (auto* rect = entry->getComponent<engine::RectTransform>()) {
            // row counts the entries built, not the delivery numbers, so claimed deliveries leave
            // no gaps: with a height of 100 the third entry sits at -200.
            rect->anchoredPosition.y = -entryHeight * static_cast<float>(row);
        }
        ++row;
        // The fields are filled in before Show() is called on the element.
        if (PostboxElement* e = entry->getComponent<PostboxElement>()) {
            e->id_obj = d.id_obj;
            e->id_post = p;
            e->count = d.count;
            e->Show();
        }
    }
    // The list grows with its entries, so that a scroll view over it reaches the last.
    if (auto* rect = grid ? grid->getComponent<engine::RectTransform>() : nullptr) {
        rect->sizeDelta.y = entryHeight * static_cast<float>(grid->childCount());
    }
    setShown(window(), true);
}

// Removes the entries so that the next Open() builds them afresh from the records instead of
// adding to the old ones.
void PostboxController::Close() {
    if (grid) {
        for (int i = 0; i < grid->childCount(); ++i) {
            engine::scene().destroy(grid->child(i));
        }
    }
    setShown(window(), false);
}
