#pragma once
// Advertising: a banner at the top, rewarded videos and interstitials, and the
// notifications about them. Providers never call the game back from inside an
// operation: they queue notifications, and the frame loop delivers the queue
// on the main thread at the start of each frame (Runtime::frame), before any
// script's start or step.
#include "engine/scene/ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Random;
class Runtime;
struct Time;

enum class AdEventKind {
    BannerLoaded,
    BannerLoadFailed,
    BannerClicked,
    BannerScreenPresented,
    BannerScreenDismissed,
    BannerLeftApplication,

    RewardedAvailabilityChanged, // `available` says which way; main family only
    RewardedLoaded,              // demand-only family
    RewardedLoadFailed,          // demand-only family
    RewardedOpened,
    RewardedStarted,
    RewardedEnded,
    Rewarded, // `placement`: the one the video was shown with
    RewardedClosed,
    RewardedShowFailed,
    RewardedClicked,

    InterstitialReady,
    InterstitialLoadFailed,
    InterstitialOpened,
    InterstitialShowSucceeded,
    InterstitialShowFailed,
    InterstitialClicked,
    InterstitialClosed,
};

const char* adEventName(AdEventKind kind);

enum class AdFamily { Banner, Rewarded, Interstitial };
// The kind of advertisement a notification is about.
AdFamily adEventFamily(AdEventKind kind);

struct AdEvent {
    explicit AdEvent(AdEventKind k, std::string inst = {}, bool avail = false,
                     std::string place = {})
        : kind(k), instance(std::move(inst)), available(avail), placement(std::move(place)) {}
    AdEventKind kind;
    std::string instance;   // "" for the main family, else the demand-only instance
    bool available = false; // RewardedAvailabilityChanged
    std::string placement;  // Rewarded, and the other rewarded events of a show
    int errorCode = 0;      // failures
    std::string errorDescription;
};

using AdListenerId = std::uint64_t;
using AdCallback = std::function<void(const AdEvent&)>;

// The operations the game uses. Queueing, listeners and the key check live
// here; providers implement the rest.
class AdvertisingProvider {
public:
    static constexpr const char* defaultPlacement = "DefaultRewardedVideo";

    virtual ~AdvertisingProvider() = default;

    // Configuration.
    void setClientSideCallbacks(bool on) { m_clientSideCallbacks = on; }
    bool clientSideCallbacks() const { return m_clientSideCallbacks; }
    virtual std::string advertiserId() const = 0;
    virtual void validateIntegration() = 0; // writes its findings to the log
    virtual std::string version() const = 0;

    // Refused, with an error in the log, unless the key is 9 lower-case
    // hexadecimal characters; the service then stays unstarted.
    bool start(std::string_view appKey);
    bool started() const { return m_started; }
    static bool isValidAppKey(std::string_view key);

    // The application was paused or resumed.
    virtual void setPaused(bool paused) = 0;

    // A banner of the standard size at the top of the screen.
    virtual void loadBanner() = 0;

    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo(std::string_view placement = defaultPlacement) = 0;
    virtual void loadRewardedVideo() = 0;

    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual void loadInterstitial() = 0;

    // The demand-only family: the same ads, loaded and shown per instance.
    virtual void loadDemandOnlyRewardedVideo(std::string_view instance) = 0;
    virtual void showDemandOnlyRewardedVideo(std::string_view instance) = 0;
    virtual void loadDemandOnlyInterstitial(std::string_view instance) = 0;
    virtual void showDemandOnlyInterstitial(std::string_view instance) = 0;

    // Listeners. One with an owner is skipped (and dropped) once the owner is
    // destroyed, so a script never hears about ads after its end. Removing a
    // listener is safe at any time, also from inside a notification.
    AdListenerId listen(AdCallback callback);
    AdListenerId listen(Object* owner, AdCallback callback);
    void unlisten(AdListenerId id);

    // Called by the frame loop: the provider's own time passes (real seconds),
    // then the queue is delivered. Notifications queued during delivery wait
    // for the next frame.
    virtual void advance(float /*unscaledSeconds*/) {}
    void deliverNotifications();
    std::size_t pendingNotifications() const { return m_queue.size(); }

protected:
    virtual void onStart() {}
    void post(AdEvent event);

private:
    struct Listener {
        AdListenerId id;
        bool owned;
        RefBase owner;
        AdCallback callback;
        bool removed = false;
    };
    std::vector<AdEvent> m_queue;
    std::vector<Listener> m_listeners;
    AdListenerId m_nextId = 1;
    int m_delivering = 0;
    bool m_started = false;
    bool m_clientSideCallbacks = false;
};

// --dev: every video shown is rewarded at once, nothing is drawn.
class DevelopmentAdvertising : public AdvertisingProvider {
public:
    std::string advertiserId() const override { return "development"; }
    void validateIntegration() override;
    std::string version() const override { return "development"; }
    void setPaused(bool) override {}
    void loadBanner() override;
    bool isRewardedVideoAvailable() const override { return true; }
    void showRewardedVideo(std::string_view placement = defaultPlacement) override;
    void loadRewardedVideo() override {}
    bool isInterstitialReady() const override { return true; }
    void showInterstitial() override;
    void loadInterstitial() override;
    void loadDemandOnlyRewardedVideo(std::string_view instance) override;
    void showDemandOnlyRewardedVideo(std::string_view instance) override;
    void loadDemandOnlyInterstitial(std::string_view instance) override;
    void showDemandOnlyInterstitial(std::string_view instance) override;
};

// For tests: nothing happens by itself. The test drives each step, and each
// step queues what a real service would report. Every operation is recorded.
class FakeAdvertising : public AdvertisingProvider {
public:
    std::string advertiserId() const override { return "fake-advertiser"; }
    void validateIntegration() override { calls.emplace_back("validateIntegration"); }
    std::string version() const override { return "fake-1"; }
    void setPaused(bool paused) override;
    void loadBanner() override;
    bool isRewardedVideoAvailable() const override { return m_rewardedAvailable; }
    void showRewardedVideo(std::string_view placement = defaultPlacement) override;
    void loadRewardedVideo() override { calls.emplace_back("loadRewardedVideo"); }
    bool isInterstitialReady() const override { return m_interstitialReady; }
    void showInterstitial() override;
    void loadInterstitial() override { calls.emplace_back("loadInterstitial"); }
    void loadDemandOnlyRewardedVideo(std::string_view instance) override;
    void showDemandOnlyRewardedVideo(std::string_view instance) override;
    void loadDemandOnlyInterstitial(std::string_view instance) override;
    void showDemandOnlyInterstitial(std::string_view instance) override;

    // Steps of a test.
    void setRewardedAvailable(bool available); // availability changed, if it did
    void failNextShow(int code = 509, std::string description = "show failed");
    void finishVideo(); // the shown video plays to its end: ended, rewarded
    void close();       // the shown ad is closed (a video before its end: no reward)
    void setInterstitialReady();
    void failInterstitialLoad(int code = 509, std::string description = "no fill");
    void bannerLoads(bool ok);
    void notify(AdEvent event) { post(std::move(event)); } // anything else

    bool showingVideo() const { return m_showing == Showing::Video; }
    bool showingInterstitial() const { return m_showing == Showing::Interstitial; }
    std::vector<std::string> calls;
    bool paused = false;

private:
    void postShowFailure(AdEvent e, const char* nothingToShow);
    void onStart() override { calls.emplace_back("start"); }
    enum class Showing { None, Video, Interstitial };
    bool m_rewardedAvailable = false;
    bool m_interstitialReady = false;
    bool m_failNextShow = false;
    int m_failCode = 0;
    std::string m_failDescription;
    Showing m_showing = Showing::None;
    bool m_videoEnded = false;
    std::string m_placement;
};

// Settings of the simulated service (data/settings.json).
struct OfflineAdSettings {
    float fillRate = 1.f;            // ads_fill_rate: chance a load succeeds
    float loadDelay = 2.f;           // ads_load_delay: seconds until a load answers
    float videoSeconds = 15.f;       // ads_video_seconds
    float interstitialSeconds = 5.f; // ads_interstitial_seconds: shown at least this long
    float autoCloseSeconds = 3.f;    // ads_auto_close_seconds: closes itself this long after
                                     // it may be closed; 0 waits for close()
    bool noFill = false;             // ads_no_fill: every load fails
    bool failShow = false;           // ads_fail_show: every show fails

    static OfflineAdSettings fromRuntime(const Runtime& runtime);
};

// The default on the desktop: a simulated service on the frame's real time.
// While an ad is up the game's time scale is 0; it is put back on close.
class OfflineAdvertising : public AdvertisingProvider {
public:
    OfflineAdvertising(Time& time, Random& random, OfflineAdSettings settings = {});

    std::string advertiserId() const override { return "offline"; }
    void validateIntegration() override;
    std::string version() const override { return "offline-1"; }
    void setPaused(bool paused) override { m_paused = paused; }
    void loadBanner() override;
    bool isRewardedVideoAvailable() const override { return slot(Kind::Rewarded, "").ready; }
    void showRewardedVideo(std::string_view placement = defaultPlacement) override;
    void loadRewardedVideo() override { load(Kind::Rewarded, ""); }
    bool isInterstitialReady() const override { return slot(Kind::Interstitial, "").ready; }
    void showInterstitial() override { show(Kind::Interstitial, "", ""); }
    void loadInterstitial() override { load(Kind::Interstitial, ""); }
    void loadDemandOnlyRewardedVideo(std::string_view instance) override;
    void showDemandOnlyRewardedVideo(std::string_view instance) override;
    void loadDemandOnlyInterstitial(std::string_view instance) override;
    void showDemandOnlyInterstitial(std::string_view instance) override;

    void advance(float unscaledSeconds) override;

    // What an overlay draws, and its close button.
    enum class Showing { None, RewardedVideo, Interstitial };
    struct View {
        Showing showing = Showing::None;
        std::string instance;
        std::string placement;
        float secondsLeft = 0.f; // of the video, or until the interstitial may close
        bool canClose = false;   // a video always may, early or not
        bool videoEnded = false;
        bool bannerShown = false;
    };
    View view() const;
    bool close(); // false when nothing is up or the interstitial may not close yet

    const OfflineAdSettings& settings() const { return m_settings; }

private:
    enum class Kind { Rewarded, Interstitial, Banner };
    struct Slot {
        Slot(Kind k, std::string inst) : kind(k), instance(std::move(inst)) {}
        Kind kind;
        std::string instance;
        bool loading = false;
        bool pendingStart = false; // asked for before the service started
        float loadLeft = 0.f;
        bool ready = false;
    };
    void onStart() override;
    Slot& slot(Kind kind, std::string_view instance);
    const Slot& slot(Kind kind, std::string_view instance) const;
    void load(Kind kind, std::string_view instance);
    void loadAnswered(Slot& s);
    void show(Kind kind, std::string_view instance, std::string_view placement);
    void showFailed(Kind kind, std::string_view instance, int code, std::string description);
    AdEvent event(AdEventKind kind) const;
    void finishShow();

    Time& m_time;
    Random& m_random;
    OfflineAdSettings m_settings;
    std::vector<Slot> m_slots;
    bool m_paused = false;
    bool m_bannerShown = false;

    Showing m_showing = Showing::None;
    std::string m_showInstance;
    std::string m_showPlacement;
    float m_shownFor = 0.f;
    float m_closableFor = 0.f;
    bool m_videoEnded = false;
    float m_savedTimeScale = 1.f;
};

} // namespace engine
