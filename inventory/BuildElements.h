#pragma once
// A construction site: an unfinished structure with a list of requirements.
// Its control hands over from the inventory whatever each requirement still
// lacks; once all are complete child 0 (the unfinished look) hides, child 1
// (the structure) shows and the site's own box collider goes off.
//
// What was handed over and the finished state are stored in the frame of the
// hand-over, together with the inventory that paid for it, so a restart
// neither loses the progress nor gives the items back:
//   "site_<name>_<k>" = itemID/amountCurrent of requirement k
//   "site_<name>_done" = 1 once the site stands finished
#include "engine/input/key.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "inventory/ReqItem.h"

#include <string>
#include <vector>

class Inventory;

class BuildElements : public engine::Script<BuildElements> {
public:
    static constexpr engine::Key kHandOverKey = engine::Key::G;

    // Scene values, in declaration order.
    int currentCount = 0; // not read
    int maxCount = 0;     // not read
    std::vector<ReqItem> itemsNeeded;
    engine::Ref<Inventory> inv;
    // The name in the site's keys; the object's name when empty.
    std::string siteName;
    // While this (the site's world label) is shown, the hand-over key gives.
    engine::Ref<engine::GameObject> handOverLabel;
    // Hidden once the site is finished: there is nothing left to give.
    engine::Ref<engine::GameObject> handOverButton;

    void start() override;
    void update() override;
    void fields(engine::FieldVisitor& v) override;

    // Hands over what each requirement lacks, as far as the player holds it.
    void SetElements();

    bool finished() const { return m_finished; }
    std::string keyName() const;
    static std::string ProgressKey(const std::string& site, int k);
    static std::string DoneKey(const std::string& site);

private:
    void finish();
    void restore();
    void store(const std::vector<bool>& changed, bool finishedNow);
    bool m_finished = false;
};
