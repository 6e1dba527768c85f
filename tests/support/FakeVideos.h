#pragma once
// Rewarded videos on the scripted fake service, as the tests drive them.
#include "engine/services/advertising.h"
#include "services/ShowRewardedVideoScript.h"

#include <algorithm>
#include <string>

// How many rewarded videos the service has been asked to show.
inline int videosShown(const engine::FakeAdvertising& ads) {
    return static_cast<int>(std::count_if(ads.calls.begin(), ads.calls.end(), [](const auto& c) {
        return c.rfind("showRewardedVideo", 0) == 0;
    }));
}

// The video shown now plays to its end and is closed; `step` runs the frames
// that deliver its notifications.
template <class Step> void watchShownVideo(engine::FakeAdvertising& ads, Step step) {
    step();
    ads.finishVideo();
    ads.close();
    step();
}

// A video for the tag, asked for with one available and watched to its end.
template <class Step>
void watchVideo(engine::FakeAdvertising& ads, ShowRewardedVideoScript& video,
                const std::string& tag, Step step) {
    ads.setRewardedAvailable(true);
    video.ShowRewardedVideoButtonClicked(tag);
    watchShownVideo(ads, step);
}
