#include "rewards/CoinsLabel.h"

#include "core/PlayerInformation.h"
#include "engine/scene/game_object.h"
#include "engine/store/save_store.h"
#include "engine/text/text.h"
#include "engine/ui/text.h"

void CoinsLabel::update() {
    engine::Text* label = gameObject().getComponent<engine::Text>();
    if (!label) {
        return;
    }
    const PlayerInformation* player = PlayerInformation::instance.get();
    const int coins = player ? static_cast<int>(player->coins) : engine::store().getInt("coins", 0);
    // The text is made only when the count changes: formatting is the dear part.
    if (coins != m_shown || label->text.empty()) {
        label->text = prefix + engine::text::formatInt(coins);
        m_shown = coins;
    }
}
