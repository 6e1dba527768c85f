#pragma once
// The community and store-page buttons: open the link, then log the events.
// The links are settings ("community_link", "store_page_link").
#include "engine/scene/component.h"

class CommunityButton : public engine::Script<CommunityButton> {
public:
    void discordButton();
    void discordButton2();
    void googleButton();
};
