#include "core/ToolsController.h"

#include "core/AimRay.h"
#include "core/Feedback.h"
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "engine/audio/audio.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/runtime.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Item.h"
#include "world/EnemyController.h"
#include "world/ResourcesItem.h"

namespace {

// A tool worn out in the hand ends: its stack goes, the model leaves the
// hand, and the hand slots are saved without it. Items in slots are hidden
// and run no step of their own, so nothing else would take it away.
void breakTool(Item& tool) {
    engine::scene().destroy(&tool.gameObject());
    for (auto& model : HotbarSlots::items) {
        if (model) {
            model->setActive(false);
        }
    }
    if (SaveSystem* save = SaveSystem::instance.get()) {
        save->SaveInventory();
    }
}

// Chips of a node are bits of it: the colour of its mesh (or a child's).
glm::vec4 chipColour(engine::GameObject& node) {
    const engine::MeshRenderer* mesh = node.getComponent<engine::MeshRenderer>();
    if (!mesh) {
        mesh = node.getComponentInChildren<engine::MeshRenderer>();
    }
    return mesh ? glm::vec4(glm::vec3(mesh->color), 1.f) : glm::vec4(0.45f, 0.6f, 0.25f, 1.f);
}

const glm::vec4 kEnemyChips{0.3f, 0.18f, 0.1f, 1.f};

} // namespace

void ToolsController::fields(engine::FieldVisitor& v) {
    v.field("distance", distance);
}

void ToolsController::onAnimationEvent(std::string_view name) {
    if (name == kHitEvent) {
        UseTools();
    }
}

void ToolsController::UseTools() {
    engine::RaycastHit hit;
    if (!inventory::CastScreenCentre(distance, hit)) {
        return;
    }
    PlayerInformation* player = PlayerInformation::instance.get();
    engine::GameObject* target = hit.gameObject();
    if (!player) {
        return;
    }
    if (target->compareTag("Enemy")) {
        // Enemies do not wear the tool.
        EnemyController* enemy = target->getComponent<EnemyController>();
        if (!enemy) {
            enemy = target->getComponentInParent<EnemyController>();
        }
        if (enemy) {
            engine::audio().playAt("hit_soft", hit.point);
            Feedback::HitLanded(hit.point, kEnemyChips);
            enemy->hp -= player->damage_enemy;
            enemy->SetAgressive();
        }
        return;
    }
    if (!target->compareTag("Resources")) {
        return;
    }
    if (ResourcesItem* node = target->getComponent<ResourcesItem>()) {
        node->hp -= player->damage;
        engine::audio().playAt(node->hitSound, hit.point);
    }
    Feedback::HitLanded(hit.point, chipColour(*target));
    Item* tool = player->selectHotbar.get();
    // Only the tool in the hand wears, never one that was moved away since.
    if (!tool || !HotbarSlots::instance || !HotbarSlots::instance->InHand(tool)) {
        return;
    }
    tool->hp -= 1.f;
    if (tool->max_hp > 0.f && tool->hp <= 0.f) {
        breakTool(*tool);
    } else if (SaveSystem* save = SaveSystem::instance.get()) {
        save->SaveInventory(); // the wear of every hit is kept
    }
}
