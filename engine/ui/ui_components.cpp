/*
 * Pairs each interface component type with the string that names it in the component registry.
 */
#include "engine/ui/ui_components.h"

#include "engine/scene/component_registry.h"
#include "engine/services/ad_overlay.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/look_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/outline.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

// Scene data refers to components by these strings, so changing one breaks the scenes that use it.
// A new component needs its own line here and its header included above, since add is instantiated
// on the type.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Slider>("Slider");
    registry.add<ScrollView>("ScrollView");
    registry.add<Outline>("Outline");
    registry.add<Button>("Button");
    registry.add<Mask>("Mask");
    registry.add<LookField>("LookField");
    registry.add<AdOverlay>("AdOverlay");
}

} // namespace engine
