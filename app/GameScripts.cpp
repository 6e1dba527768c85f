/*
 * Ties the names used in scene data to C++ classes and member functions. One function fills a
 * component registry with a string and a class per script, the other an action registry with a
 * "Class.method" string and a member pointer per handler. Both write part of the list themselves
 * and pass the same registry on to group helpers for the rest. GameSession::open reaches them
 * through registerComponentTypes, ahead of loading the scene documents that use these names.
 */
#include "app/GameScripts.h"

#include "core/AdminConvas.h"
#include "core/AntiReboot.h"
#include "core/ChangeLevel.h"
#include "core/DeathWatch.h"
#include "core/DoorSystem.h"
#include "core/FeedbackScripts.h"
#include "core/GameController.h"
#include "core/LookAt.h"
#include "core/PauseScripts.h"
#include "core/PlayerInformation.h"
#include "core/SaveSystem.h"
#include "core/ToolsController.h"
#include "core/TutorialController.h"
#include "core/WorldLabel.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"
#include "inventory/BuildScripts.h"
#include "inventory/CraftScripts.h"
#include "inventory/DragInventory.h"
#include "inventory/EquipmentSlot.h"
#include "inventory/ErrorSystem.h"
#include "inventory/HotbarSlots.h"
#include "inventory/Inventory.h"
#include "inventory/Item.h"
#include "inventory/LockedSlotCovers.h"
#include "inventory/Slot.h"
#include "movement/DEADZONE.h"
#include "movement/Joystick.h"
#include "movement/JoystickWithRunField.h"
#include "movement/LadderArea.h"
#include "movement/MoveInWater.h"
#include "movement/PelloCameraAnimation.h"
#include "movement/PelloCameraRotation.h"
#include "movement/PelloJump.h"
#include "movement/PelloLadderMovement.h"
#include "movement/PelloMovement.h"
#include "movement/PelloPushObject.h"
#include "movement/PelloSit.h"
#include "movement/PlayerWaterMove.h"
#include "movement/RunField.h"
#include "movement/Settings.h"
#include "movement/TouchField.h"
#include "rewards/RewardScripts.h"
#include "services/AnalyticsFunc.h"
#include "services/CommunityButton.h"
#include "services/MyAppStart.h"
#include "services/ShowInterstitialScript.h"
#include "services/ShowRewardedVideoScript.h"
#include "services/SoundScripts.h"
#include "services/VideoButton.h"
#include "world/EnemyScripts.h"
#include "world/GrassPoint.h"
#include "world/LootController.h"
#include "world/LootPoint.h"
#include "world/LootScripts.h"
#include "world/ResourcesController.h"
#include "world/ResourcesItem.h"

// Nothing in C++ ties a string to its type: add<Item> would compile with another text just as
// well. Scene data holds the string, so a class can be renamed freely while its string stays, but
// a changed string leaves scenes with the old one looking for a name that is gone. A new script
// needs its header included above and a line here or in its group's helper.
void registerGameScripts(engine::ComponentRegistry& registry) {
    registry.add<AntiReboot>("AntiReboot");
    registry.add<ChangeLevel>("ChangeLevel");
    registry.add<DeathWatch>("DeathWatch");
    registry.add<AdminConvas>("AdminConvas");
    registry.add<LookAt>("LookAt");
    registry.add<PlayerInformation>("PlayerInformation");
    registry.add<TutorialController>("TutorialController");
    registry.add<AnalyticsFunc>("AnalyticsFunc");
    registry.add<CommunityButton>("CommunityButton");
    registry.add<ShowRewardedVideoScript>("ShowRewardedVideoScript");
    registry.add<MyAppStart>("MyAppStart");
    registry.add<ShowInterstitialScript>("ShowInterstitialScript");
    registry.add<VideoButton>("VideoButton");
    registry.add<Item>("Item");
    registry.add<Slot>("Slot");
    registry.add<Inventory>("Inventory");
    registry.add<ErrorSystem>("ErrorSystem");
    registry.add<HotbarSlots>("HotbarSlots");
    registry.add<DragInventory>("DragInventory");
    registry.add<EquipmentSlot>("EquipmentSlot");
    registry.add<LockedSlotCovers>("LockedSlotCovers");
    registry.add<SaveSystem>("SaveSystem");
    registry.add<GameController>("GameController");
    registry.add<ToolsController>("ToolsController");
    registry.add<DoorSystem>("DoorSystem");
    registry.add<WorldLabel>("WorldLabel");
    registry.add<ResourcesItem>("ResourcesItem");
    registry.add<ResourcesController>("ResourcesController");
    registry.add<GrassPoint>("GrassPoint");
    registry.add<LootController>("LootController");
    registry.add<LootPoint>("LootPoint");
    // The names these helpers add share one registry with the names in this function, so they must
    // differ from them too. Each of the eight groups has a matching call in registerGameActions.
    registerRewardScripts(registry);
    registerCraftScripts(registry);
    registerBuildScripts(registry);
    registerEnemyScripts(registry);
    registerLootScripts(registry);
    registerFeedbackScripts(registry);
    registerPauseScripts(registry);
    registerSoundScripts(registry);

    // The namespace is not part of the name: Pello::Joystick is plain "Joystick" to a scene. Names
    // must therefore be unique across namespaces, and a second Settings class outside Pello would
    // need a different string.
    registry.add<Pello::PelloMovement>("PelloMovement");
    registry.add<Pello::Joystick>("Joystick");
    registry.add<Pello::JoystickWithRunField>("JoystickWithRunField");
    registry.add<Pello::RunField>("RunField");
    registry.add<Pello::TouchField>("TouchField");
    registry.add<Pello::PelloCameraRotation>("PelloCameraRotation");
    registry.add<Pello::PelloCameraAnimation>("PelloCameraAnimation");
    registry.add<Pello::Settings>("Settings");
    registry.add<Pello::LadderArea>("LadderArea");
    registry.add<Pello::PelloLadderMovement>("PelloLadderMovement");
    registry.add<Pello::PelloJump>("PelloJump");
    registry.add<Pello::PelloSit>("PelloSit");
    registry.add<Pello::PelloPushObject>("PelloPushObject");
    registry.add<PlayerWaterMove>("PlayerWaterMove");
    registry.add<MoveInWater>("MoveInWater");
    registry.add<DEADZONE>("DEADZONE");
}

// A member pointer compiles only while the method exists, so removing or renaming a handler shows
// up here at build time. The string has no such check: if it changes, the build still passes and a
// scene with the old text no longer matches.
void registerGameActions(engine::ActionRegistry& actions) {
    // The part before the dot is the name the class is registered under as a component above. It
    // is only text and is not compared with the class after the ampersand, so when copying a line,
    // change both halves together.
    actions.add("PlayerInformation.but_x2exp", &PlayerInformation::but_x2exp);
    actions.add("PlayerInformation.but_cure", &PlayerInformation::but_cure);
    actions.add("PlayerInformation.but_die", &PlayerInformation::but_die);
    actions.add("PlayerInformation.ContinueLevel", &PlayerInformation::ContinueLevel);
    actions.add("TutorialController.button_next", &TutorialController::button_next);
    actions.add("TutorialController.button_changeTutorial",
                &TutorialController::button_changeTutorial);
    actions.add("TutorialController.ShowADS", &TutorialController::ShowADS);
    actions.add("TutorialController.CloseLastStep", &TutorialController::CloseLastStep);
    actions.add("AdminConvas.ActiveConvas", &AdminConvas::ActiveConvas);
    actions.add("CommunityButton.discordButton", &CommunityButton::discordButton);
    actions.add("CommunityButton.discordButton2", &CommunityButton::discordButton2);
    actions.add("CommunityButton.googleButton", &CommunityButton::googleButton);
    actions.add("Inventory.button_take", &Inventory::button_take);
    actions.add("Inventory.RewardOpenSlots", &Inventory::RewardOpenSlots);
    actions.add("Inventory.button_inventory", &Inventory::button_inventory);
    actions.add("Inventory.button_craft", &Inventory::button_craft);
    actions.add("Inventory.button_build", &Inventory::button_build);
    actions.add("HotbarSlots.button_slot", &HotbarSlots::button_slot);
    actions.add("DragInventory.Equip", &DragInventory::Equip);
    actions.add("DragInventory.DeleteItem", &DragInventory::DeleteItem);
    actions.add("ErrorSystem.ErrorSyringes", &ErrorSystem::ErrorSyringes);
    actions.add("GameController.button_fight", &GameController::button_fight);
    // The Pello namespace is dropped here as well, which keeps the prefix equal to the component
    // name "Settings".
    actions.add("Settings.EnableSettings", &Pello::Settings::EnableSettings);
    // The text has to match scene data letter for letter, so it stays as spelled even if the
    // method gets another name.
    actions.add("Settings.ChangeSensivity", &Pello::Settings::ChangeSensivity);
    actions.add("Settings.ChangeCameraSpeedSmoothX", &Pello::Settings::ChangeCameraSpeedSmoothX);
    actions.add("Settings.ChangeCameraSpeedSmoothY", &Pello::Settings::ChangeCameraSpeedSmoothY);
    actions.add("PelloJump.Jump", &Pello::PelloJump::Jump);
    actions.add("PelloSit.Sit", &Pello::PelloSit::Sit);
    // A group with both components and handlers needs its call in each function. With only the
    // script call, its components would be known while its buttons named handlers that were never
    // added.
    registerRewardActions(actions);
    registerCraftActions(actions);
    registerBuildActions(actions);
    registerEnemyActions(actions);
    registerLootActions(actions);
    registerFeedbackActions(actions);
    registerPauseActions(actions);
    registerSoundActions(actions);
}
