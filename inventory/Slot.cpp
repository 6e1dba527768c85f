#include "inventory/Slot.h"

#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "engine/text/text.h"
#include "inventory/Item.h"

#include <algorithm>

namespace {

// How far below the point ahead a thrown item may fall; past that (over
// nothing at all) it stays where it was let go.
constexpr float kDropFallLimit = 100.f;

engine::GameObject* childAt(engine::GameObject* o, int index) {
    return o && index < o->childCount() ? o->child(index) : nullptr;
}

template <class T> T* componentOf(engine::GameObject* o) {
    return o ? o->getComponent<T>() : nullptr;
}

void tint(const engine::Ref<engine::Image>& image, const glm::vec4& color) {
    if (image) {
        image->color = color;
    }
}

} // namespace

void Slot::fields(engine::FieldVisitor& v) {
    // Only the scene values: the parts taken at start (icon, type, hp, the
    // count box and label, the two pictures) come from the slot's layout.
    // "type" could not be listed anyway: scene data names the component kind
    // with that key.
    std::vector<float> flat;
    for (const glm::vec4& c : colors_sprite) {
        flat.insert(flat.end(), {c.r, c.g, c.b, c.a});
    }
    v.field("colors_sprite", flat);
    if (flat.size() % 4 != 0 || flat.size() < 8) {
        engine::logWarning("Slot \"" + gameObject().name() +
                           "\": colors_sprite needs at least two rgba colours; keeping the "
                           "defaults");
    } else {
        colors_sprite.clear();
        for (std::size_t i = 0; i < flat.size(); i += 4) {
            colors_sprite.emplace_back(flat[i], flat[i + 1], flat[i + 2], flat[i + 3]);
        }
    }
    v.field("hp_bar", hp_bar);
}

void Slot::CustomStart() {
    engine::GameObject* iconObject = childAt(&gameObject(), 1);
    engine::GameObject* countBox = childAt(iconObject, 0);
    icon = componentOf<engine::Image>(iconObject);
    defaultSprite = icon ? icon->sprite : std::string();
    amountTextBox = componentOf<engine::Image>(countBox);
    type = gameObject().getComponent<engine::Image>();
    typeSprite = type ? type->sprite : std::string();
    hp = hp_bar ? hp_bar->getComponent<engine::Slider>() : nullptr;
    amountText = componentOf<engine::Text>(childAt(countBox, 0));
    if (!icon || !amountTextBox || !type || !amountText) {
        engine::logWarning("Slot \"" + gameObject().name() +
                           "\" lacks part of its layout (image, icon, count box or count label)");
    }
    if (amountText) {
        amountText->text = "";
    }
}

void Slot::CheckForItem() {
    const glm::vec4 emptyLook = colors_sprite.size() > 0 ? colors_sprite[0] : glm::vec4(1.f);
    const glm::vec4 filledLook = colors_sprite.size() > 1 ? colors_sprite[1] : glm::vec4(1.f);
    Item* item = ItemIn(gameObject());
    slotsItem = item;
    if (!item) {
        if (icon) {
            icon->sprite = defaultSprite;
        }
        if (type) {
            type->sprite = typeSprite;
        }
        tint(icon, emptyLook);
        tint(type, emptyLook);
        tint(amountTextBox, emptyLook);
        if (amountText) {
            amountText->text = "";
        }
        if (hp_bar) {
            hp_bar->setActive(false);
        }
        return;
    }
    if (icon) {
        icon->sprite = item->itemSprite;
    }
    if (type) {
        type->sprite = item->typeSprite;
    }
    tint(icon, filledLook);
    tint(type, filledLook);
    const bool counted = item->amountInStack >= 2;
    tint(amountTextBox, counted ? filledLook : emptyLook);
    if (amountText) {
        if (counted) {
            showCount(item->amountInStack);
        } else {
            amountText->text = "";
        }
    }
    if (hp_bar) {
        hp_bar->setActive(item->max_hp > 0.f);
        if (item->max_hp > 0.f && hp) {
            hp->setValue(item->hp / item->max_hp);
        }
    }
}

void Slot::showCount(int amount) {
    const std::string& culture = engine::text::culture();
    if (amount != m_countAmount || culture != m_countCulture || amountText->text != m_countText ||
        m_countText.empty()) {
        m_countAmount = amount;
        m_countCulture = culture;
        m_countText = engine::text::formatInt(amount);
        amountText->text = m_countText;
    }
}

void Slot::DropItem() {
    Item* item = ItemIn(gameObject());
    if (!item) {
        return;
    }
    engine::GameObject& object = item->gameObject();
    object.setParent(nullptr);
    if (const engine::Camera* camera = engine::scene().findComponent<engine::Camera>()) {
        const engine::Transform& eye = camera->transform();
        const glm::vec3 ahead = eye.position() + eye.forward();
        glm::vec3 at = ahead;
        // It falls onto whatever solid lies below the point ahead. The ray
        // starts no lower than the eye, so that a look down into the ground
        // still finds the ground; it is cast while the item is still hidden,
        // so it cannot land on itself.
        if (const engine::PhysicsWorld* world = engine::PhysicsWorld::current()) {
            const glm::vec3 from(ahead.x, std::max(ahead.y, eye.position().y), ahead.z);
            engine::RaycastHit hit;
            if (world->raycast(from, glm::vec3(0.f, -1.f, 0.f), kDropFallLimit, hit,
                               engine::kDefaultRaycastLayers, engine::TriggerQuery::Ignore)) {
                at = hit.point;
            }
        }
        object.transform().setPosition(at);
    }
    object.setActive(true);
    // The slot must not go on naming an item that now lies in the world.
    CheckForItem();
}

bool Slot::HoldsItem(const engine::GameObject& slot) {
    return slot.childCount() > kFixedChildren;
}

Item* Slot::ItemIn(const engine::GameObject& slot) {
    engine::GameObject* held = childAt(const_cast<engine::GameObject*>(&slot), kItemChild);
    // A stack destroyed this frame is still child 3 until the frame ends, but
    // it is gone for every count and use.
    if (!held || held->destroyPending()) {
        return nullptr;
    }
    return held->getComponent<Item>();
}
