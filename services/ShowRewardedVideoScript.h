#pragma once
// Rewarded videos: a button asks for a video with a reward tag, and the
// service's "rewarded" notification grants what the tag names.
#include "engine/scene/component.h"

#include <string>

namespace engine {
class AdvertisingProvider;
struct AdEvent;
} // namespace engine

class ShowRewardedVideoScript : public engine::Script<ShowRewardedVideoScript> {
public:
    static engine::Ref<ShowRewardedVideoScript> instance;
    // The tag of the last video actually shown; the dispatch never clears it,
    // so a repeated notification grants the same reward again.
    std::string nameReward;

    void afterAwake() override;
    void start() override;

    void ShowRewardedVideoButtonClicked(const std::string& name);
    // Grants the reward of nameReward.
    void GetReward();

    // The per-instance family, instance "0". Nothing calls these; their
    // notifications are only logged.
    void LoadDemandOnlyRewardedVideo();
    void ShowDemandOnlyRewardedVideo();

private:
    engine::AdvertisingProvider* service();
    void onAdEvent(const engine::AdEvent& e);

    bool m_missingLogged = false;
};
