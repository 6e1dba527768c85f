/*
 * Ties the feedback classes to the names scene data knows them by; the action registry is left as
 * it was.
 */
#include "core/FeedbackScripts.h"

#include "core/Feedback.h"
#include "core/SaveNotice.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerFeedbackScripts(engine::ComponentRegistry& registry) {
    registry.add<Feedback>("Feedback");
    registry.add<SaveNotice>("SaveNotice");
}

void registerFeedbackActions(engine::ActionRegistry& /*actions*/) {}
