/*
 * Takes items from an inventory into a site's requirements, and keeps the progress across
 * restarts. On start the scene's amounts are clamped, then stored records replace them where they
 * fit. The hand-over key and the registered button action both lead to SetElements, which moves
 * the items, finishes the site if nothing is lacking and passes on which requirements changed, so
 * that only those are written. Both a restored and a fresh completion go through finish, which
 * sets the look and the flag.
 */
#include "inventory/BuildElements.h"

#include "core/SaveSystem.h"
#include "engine/input/input_system.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/store/save_store.h"
#include "engine/text/records.h"
#include "engine/text/text.h"
#include "inventory/Inventory.h"

#include <algorithm>

void BuildElements::fields(engine::FieldVisitor& v) {
    v.field("currentCount", currentCount);
    v.field("maxCount", maxCount);
    v.field("itemsNeeded", itemsNeeded);
    v.field("inv", inv);
    v.field("siteName", siteName);
    v.field("handOverLabel", handOverLabel);
    v.field("handOverButton", handOverButton);
}

// This name is part of every stored key: changing it leaves the old progress unread, and two sites
// with the same name share their records.
std::string BuildElements::keyName() const {
    return siteName.empty() ? gameObject().name() : siteName;
}

std::string BuildElements::ProgressKey(const std::string& site, int k) {
    return "site_" + site + "_" + std::to_string(k);
}

std::string BuildElements::DoneKey(const std::string& site) {
    return "site_" + site + "_done";
}

// Clamping comes before restore because stored amounts are checked against amountMax. The maximum
// is raised to 0 first, which also keeps the bounds of std::clamp in order: 7/5 becomes 5/5, and
// 2/-3 becomes 0/0.
void BuildElements::start() {
    // Scene values outside 0..amountMax would hand over a negative amount.
    for (std::size_t k = 0; k < itemsNeeded.size(); ++k) {
        ReqItem& req = itemsNeeded[k];
        const int max = std::max(req.amountMax, 0);
        const int current = std::clamp(req.amountCurrent, 0, max);
        if (max != req.amountMax || current != req.amountCurrent) {
            engine::logWarning(gameObject().name() + ": requirement " + std::to_string(k) +
                               " reads " + std::to_string(req.amountCurrent) + "/" +
                               std::to_string(req.amountMax) + "; held to 0.." +
                               std::to_string(max));
        }
        req.amountMax = max;
        req.amountCurrent = current;
    }
    restore();
}

void BuildElements::update() {
    // Without a label assigned, the key does nothing; a label under an inactive parent blocks it
    // too.
    if (engine::input().keyPressed(kHandOverKey) && handOverLabel &&
        handOverLabel->activeInHierarchy()) {
        SetElements();
    }
}

// Each requirement is restored on its own: a missing record is passed over in silence, a bad one
// is logged, and both leave the scene's amount. For a requirement of item 4 with maximum 5, "4/2"
// restores 2, while "4/6", "3/2" and "4" are refused.
void BuildElements::restore() {
    engine::SaveStore& s = engine::store();
    const std::string name = keyName();
    for (std::size_t k = 0; k < itemsNeeded.size(); ++k) {
        const std::string key = ProgressKey(name, static_cast<int>(k));
        if (!s.hasKey(key)) {
            continue;
        }
        ReqItem& req = itemsNeeded[k];
        const std::string text = s.getText(key);
        auto skip = [&](const char* why) {
            engine::logWarning(key + " record '" + text + "' " + why + "; the site keeps " +
                               std::to_string(req.amountCurrent) + "/" +
                               std::to_string(req.amountMax));
        };
        const std::vector<std::string_view> f = engine::records::split(text, '/');
        if (f.size() != 2) {
            skip(f.size() < 2 ? "is short" : "has extra fields");
            continue;
        }
        const std::optional<int> id = engine::text::parseInt(f[0]);
        const std::optional<int> amount = engine::text::parseInt(f[1]);
        if (!id || !amount) {
            skip("does not parse");
        } else if (*id != req.itemID) {
            skip("names another item");
        } else if (*amount < 0 || *amount > req.amountMax) {
            skip("is out of range");
        } else {
            req.amountCurrent = *amount;
        }
    }
    const std::string done = DoneKey(name);
    // Without this record the site stays unfinished even if every amount is full; the next
    // SetElements then finishes it without taking anything.
    if (!s.hasKey(done)) {
        return;
    }
    const int flag = s.getInt(done, 0);
    const bool complete = std::all_of(itemsNeeded.begin(), itemsNeeded.end(),
                                      [](const ReqItem& r) { return r.complete(); });
    if (flag == 1 && complete) {
        finish();
    } else {
        // Only a whole, readable record of every requirement finishes a site.
        engine::logWarning(
            done + " is stored but " +
            (flag == 1 ? std::string("a requirement is short") : "its value is not 1") +
            "; the site stays unfinished");
    }
}

// Takes the smaller of what is held and what is missing: at 2/5 with 10 held it takes 3, with 1
// held it takes 1 and leaves 3/5. Requirements are served in list order and the held amount is
// read again for each, so two that want the same item share the stock, the earlier one first.
void BuildElements::SetElements() {
    Inventory* inventory = inv ? inv.get() : Inventory::instance.get();
    std::vector<bool> changed(itemsNeeded.size(), false);
    if (inventory) {
        for (std::size_t k = 0; k < itemsNeeded.size(); ++k) {
            ReqItem& req = itemsNeeded[k];
            const int held = inventory->GetItemAmount(req.itemID);
            const int missing = req.amountMax - req.amountCurrent;
            if (held <= 0 || missing <= 0) {
                continue;
            }
            const int take = held < missing ? held : missing;
            inventory->RemoveItemAmount(req.itemID, take);
            req.amountCurrent += take;
            changed[k] = true;
        }
    }
    // An empty requirement list counts as complete, so such a site finishes on its first
    // hand-over.
    const bool complete = std::all_of(itemsNeeded.begin(), itemsNeeded.end(),
                                      [](const ReqItem& r) { return r.complete(); });
    // m_finished limits finishing and the done record to one time; later calls find nothing
    // missing and store nothing.
    const bool finishedNow = complete && !m_finished;
    if (finishedNow) {
        finish();
    }
    store(changed, finishedNow);
}

// The changed vector must have one entry per requirement, as it is indexed alongside itemsNeeded.
// When nothing changed it returns early, so a press with no matching items doesn't save the
// inventory either.
void BuildElements::store(const std::vector<bool>& changed, bool finishedNow) {
    const bool any =
        finishedNow || std::find(changed.begin(), changed.end(), true) != changed.end();
    if (!any) {
        return;
    }
    engine::SaveStore& s = engine::store();
    const std::string name = keyName();
    for (std::size_t k = 0; k < itemsNeeded.size(); ++k) {
        if (changed[k]) {
            s.setText(ProgressKey(name, static_cast<int>(k)),
                      engine::text::formatInt(itemsNeeded[k].itemID) + "/" +
                          engine::text::formatInt(itemsNeeded[k].amountCurrent));
        }
    }
    if (finishedNow) {
        s.setInt(DoneKey(name), 1);
    }
    // The spent items go into the same frame's commit as the progress they
    // bought.
    if (SaveSystem* save = SaveSystem::instance.get()) {
        save->SaveInventory();
    }
}

// Writes nothing to the store, so restore can call it too. The child counts are checked because a
// site may lack either look.
void BuildElements::finish() {
    m_finished = true;
    engine::GameObject& site = gameObject();
    if (site.childCount() > 0) {
        site.child(0)->setActive(false);
    }
    if (site.childCount() > 1) {
        site.child(1)->setActive(true);
    }
    if (engine::BoxCollider* box = site.getComponent<engine::BoxCollider>()) {
        box->setEnabled(false);
    }
    if (handOverButton) {
        handOverButton->setActive(false);
    }
}
