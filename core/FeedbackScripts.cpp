#include "core/FeedbackScripts.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/actions.h"

void registerFeedbackScripts(engine::ComponentRegistry& /*registry*/) {}

void registerFeedbackActions(engine::ActionRegistry& /*actions*/) {}
