#include "engine/ui/ui_components.h"

#include "engine/scene/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Slider>("Slider");
}

} // namespace engine
