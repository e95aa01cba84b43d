/*
 * Simulates an ad network with timers and draws its ads as UI objects on an overlay canvas. Load
 * queues a request, Pump counts it down and marks the unit ready or failed, and Show uses up the
 * ready mark, stops the game clock and builds the panel. Pump then runs the countdown, grants the
 * reward, reveals the close button and carries out a requested close. One full-screen ad can be up
 * at a time, while the banner lives apart from that cycle on the same overlay.
 */
#include "sdk/DesktopAdBackend.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace sdk {

// Sets the flag behind AdMediation::isInitialized(). Pump calls it before raising the event, so
// listeners already see the SDK as initialised.
void MarkAdSdkInitialized();

namespace {

constexpr float kInitSeconds = 0.5f;
constexpr int kOverlayOrder = 1000;  // above every canvas of the game

const engine::Color kBlocker(0.04f, 0.05f, 0.1f, 0.6f);
const engine::Color kPanel(1.f, 0.973f, 0.925f, 1.f);
const engine::Color kInk(0.165f, 0.2f, 0.314f, 1.f);
const engine::Color kLabel(0.85f, 0.35f, 0.3f, 1.f);
const engine::Color kBannerColour(0.165f, 0.2f, 0.314f, 0.95f);

// Creates a child UI object on its parent's layer, so everything built here stays on the layer
// Overlay() chose. With anchors at 0 and 1 a zero `size` fills the parent; with both anchors at
// one point `size` is the object's own size.
engine::RectTransform& Rect(engine::GameObject& parent, const std::string& name, engine::Vec2 anchorMin,
                            engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject& o = parent.scene().CreateObject(name, &parent.transform());
    o.SetLayer(parent.layer());
    auto* rt = o.AddComponent<engine::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return *rt;
}

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, int size,
                    engine::Vec2 pos, engine::Vec2 box, engine::Color colour, bool bold = false) {
    engine::RectTransform& rt = Rect(parent, name, engine::Vec2(0.5f), engine::Vec2(0.5f), engine::Vec2(0.5f), pos, box);
    auto* t = rt.gameObject().AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    t->alignment = engine::Text::Anchor::MiddleCenter;
    t->fontStyle = bold ? engine::Text::Style::Bold : engine::Text::Style::Normal;
    // Text takes no raycasts, so a press on the close button's caption is left to the button
    // beneath it.
    t->raycastTarget = false;
    return *t;
}

// Keeps the panel line short: "0123456789abcdef" becomes "012345...".
std::string ShortUnit(const std::string& unit) { return unit.size() > 6 ? unit.substr(0, 6) + "..." : unit; }

}  // namespace

DesktopAdBackend::DesktopAdBackend(const AdMediation::DesktopOptions& options)
    : options_(options), random_(options.seed) {}

// The overlay is a scene object: the scene owns it and takes it down with the world. A backend
// replaced while its world lives leaves it behind inert, which only tests do.
DesktopAdBackend::~DesktopAdBackend() = default;

// Arms the timer that Pump counts down. A negative value means idle, and calling this again before
// the answer restarts the wait.
void DesktopAdBackend::Initialize() { initIn_ = kInitSeconds; }

// Repeated requests collapse into one: a unit that is already loaded or waiting gets no second
// entry, and so no second answer.
void DesktopAdBackend::Load(Format format, const std::string& unit) {
    if (ready_[{int(format), unit}]) return;
    for (const Pending& p : pending_)
        if (p.format == format && p.unit == unit) return;  // already on its way
    pending_.push_back({format, unit, options_.loadLatencySeconds});
}

bool DesktopAdBackend::IsReady(Format format, const std::string& unit) const {
    // A lookup with find() adds no entry for an unknown unit, which simply counts as not ready.
    auto it = ready_.find({int(format), unit});
    return it != ready_.end() && it->second;
}

// Builds the shared canvas on first use and returns the same one afterwards. The result is null
// when there is no current world, so callers must check it.
engine::GameObject* DesktopAdBackend::Overlay() {
    if (overlay_) return overlay_;
    engine::World* w = engine::World::CurrentOrNull();
    if (!w) return nullptr;
    engine::GameObject& o = w->scene().CreateObject("AdOverlay (placeholder ads)");
    const int ui = engine::LayerFromName("UI");
    // A negative answer means there is no such layer, and layer 0 is used instead.
    o.SetLayer(ui >= 0 ? ui : 0);
    auto* rt = o.AddComponent<engine::RectTransform>();
    rt->SetAnchors(engine::Vec2(0.f), engine::Vec2(1.f));
    rt->SetSizeDelta(engine::Vec2(0.f));
    o.AddComponent<engine::Canvas>()->sortingOrder = kOverlayOrder;
    o.AddComponent<engine::CanvasScaler>();
    // The ads stay up across a scene switch, as the SDK's own views would.
    o.DontDestroyOnLoad();
    overlay_ = &o;
    return overlay_;
}

void DesktopAdBackend::BuildAdPanel(const Showing& ad) {
    engine::GameObject* root = Overlay();
    // The widget pointers stay null here, which is why Pump tests them before use. The ad's timing
    // runs on without a panel.
    if (!root) return;
    const bool rewarded = ad.format == Format::Rewarded;
    engine::RectTransform& blocker = Rect(*root, "AdBlocker", engine::Vec2(0.f), engine::Vec2(1.f), engine::Vec2(0.5f),
                                          engine::Vec2(0.f), engine::Vec2(0.f));
    // Full screen and raycast-catching, so the game underneath gets no touches.
    blocker.gameObject().AddComponent<engine::Image>()->color = kBlocker;
    panel_ = &blocker.gameObject();
    engine::RectTransform& card = Rect(*panel_, "AdCard", engine::Vec2(0.5f), engine::Vec2(0.5f), engine::Vec2(0.5f),
                                       engine::Vec2(0.f, 40.f), engine::Vec2(880.f, 1180.f));
    card.gameObject().AddComponent<engine::Image>()->color = kPanel;
    engine::GameObject& c = card.gameObject();
    Label(c, "Label", "ADVERTISEMENT", 44, engine::Vec2(0.f, 500.f), engine::Vec2(800.f, 80.f), kLabel, true);
    Label(c, "Kind", rewarded ? "Rewarded video" : "Interstitial", 72, engine::Vec2(0.f, 300.f),
          engine::Vec2(820.f, 120.f), kInk, true);
    Label(c, "Note", "Placeholder ad of the desktop build.\nNo real advertising is shown.", 38,
          engine::Vec2(0.f, 100.f), engine::Vec2(820.f, 160.f), kInk);
    Label(c, "Unit", "ad unit " + ShortUnit(ad.unit), 30, engine::Vec2(0.f, -40.f), engine::Vec2(820.f, 60.f),
          kInk * engine::Color(1.f, 1.f, 1.f, 0.6f));
    // Kept so that Pump can rewrite the text as the seconds pass.
    countdown_ = &Label(c, "Countdown", "", 54, engine::Vec2(0.f, -220.f), engine::Vec2(820.f, 100.f), kInk, true);

    engine::RectTransform& close = Rect(c, "CloseButton", engine::Vec2(0.5f), engine::Vec2(0.5f), engine::Vec2(0.5f),
                                        engine::Vec2(0.f, -440.f), engine::Vec2(420.f, 130.f));
    close.gameObject().AddComponent<engine::Image>()->color = kLabel;
    // The press just records a request. The panel is torn down later in Pump, so the button is not
    // destroyed from within its own click handler.
    close.gameObject().AddComponent<engine::Button>()->onClick.AddListener([this] { CloseShownAd(); });
    Label(close.gameObject(), "Text", rewarded ? "Close" : "Close  X", 52, engine::Vec2(0.f), engine::Vec2(400.f, 110.f),
          engine::Color(1.f), true);
    closeButton_ = &close.gameObject();
    // Hidden until Pump finds the wait over.
    closeButton_->SetActive(false);
}

// The button and the countdown sit inside the panel, so their pointers must be cleared along with
// it or Pump would use dead objects.
void DesktopAdBackend::DestroyAdPanel() {
    if (panel_) engine::Destroy(*panel_);
    panel_ = nullptr;
    closeButton_ = nullptr;
    countdown_ = nullptr;
}

void DesktopAdBackend::Show(Format format, const std::string& unit) {
    bool& ready = ready_[{int(format), unit}];
    // Refuses when nothing is loaded or another ad is up. In the second case the ready mark stays
    // set, so the unit can still be shown later.
    if (!ready || hasShowing_) {
        if (format == Format::Interstitial)
            AdMediation::OnInterstitialAdFailedToDisplayEvent->Invoke(unit, AdMediation::kErrorNotReady);
        else
            AdMediation::OnRewardedAdFailedToDisplayEvent->Invoke(unit, AdMediation::kErrorNotReady);
        return;
    }
    // A load is good for one showing; the unit needs a new Load before the next.
    ready = false;
    hasShowing_ = true;
    showing_ = Showing{format, unit};
    if (engine::World* w = engine::World::CurrentOrNull()) {
        // The scale in force is saved rather than assumed to be 1, so a game that was already
        // paused or slowed returns to that state after the ad.
        savedTimeScale_ = w->time.timeScale;
        w->time.timeScale = 0.f;
    }
    BuildAdPanel(showing_);
    if (format == Format::Rewarded) AdMediation::OnRewardedAdDisplayedEvent->Invoke(unit);
}

void DesktopAdBackend::CloseShownAd() {
    // Requests made before the wait is over are ignored, so a rewarded ad cannot be cut short.
    if (hasShowing_ && showing_.closable) showing_.closeRequested = true;
}

void DesktopAdBackend::CreateBanner(const std::string& unit, AdMediation::BannerPosition position) {
    // Stored ahead of the early returns, so SetBannerShown works even when there is no world to
    // draw the strip in.
    bannerUnit_ = unit;
    bannerPosition_ = position;
    if (banner_) return;
    engine::GameObject* root = Overlay();
    if (!root) return;
    // The same 0 or 1 serves as anchor and pivot height, which lays the strip's edge exactly on
    // the screen's edge.
    const bool bottom = position == AdMediation::BannerPosition::BottomCenter;
    engine::RectTransform& strip = Rect(*root, "AdBanner", engine::Vec2(0.5f, bottom ? 0.f : 1.f),
                                        engine::Vec2(0.5f, bottom ? 0.f : 1.f), engine::Vec2(0.5f, bottom ? 0.f : 1.f),
                                        engine::Vec2(0.f), engine::Vec2(1080.f, 150.f));
    auto* img = strip.gameObject().AddComponent<engine::Image>();
    img->color = kBannerColour;
    Label(strip.gameObject(), "Text", "BANNER AD  -  placeholder", 40, engine::Vec2(0.f), engine::Vec2(1000.f, 120.f),
          engine::Color(1.f, 0.95f, 0.85f, 1.f), true);
    banner_ = &strip.gameObject();
    // A new strip stays hidden until SetBannerShown has asked for it.
    banner_->SetActive(bannerShown_);
}

void DesktopAdBackend::SetBannerShown(const std::string&, bool shown) {
    // A banner cannot count as shown before CreateBanner has given it a unit.
    bannerShown_ = shown && !bannerUnit_.empty();
    if (banner_) banner_->SetActive(bannerShown_);
}

void DesktopAdBackend::Pump(float dt) {
    // Crossing below zero fires once and leaves the timer idle. With steps of 0.2 the 0.5 second
    // wait goes 0.3, 0.1, -0.1 and answers on the third step.
    if (initIn_ >= 0.f) {
        initIn_ -= dt;
        if (initIn_ < 0.f) {
            MarkAdSdkInitialized();
            AdMediation::OnSdkInitializedEvent->Invoke();
        }
    }
    // Answers that are due, in the order they were asked for.
    std::vector<Pending> due;
    // Due requests are moved out before any event is raised, because a listener may call Load and
    // grow `pending_` during the loop. After an erase the next entry slides into place `i`, so the
    // index stays put.
    for (std::size_t i = 0; i < pending_.size();) {
        pending_[i].remaining -= dt;
        if (pending_[i].remaining <= 0.f) {
            due.push_back(pending_[i]);
            pending_.erase(pending_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (const Pending& p : due) {
        // The draw is at least 0 and the test is strict, so a rate of 0 never fails. A number is
        // drawn for each answer even then, and the seed fixes the sequence.
        const bool fails = std::uniform_real_distribution<float>(0.f, 1.f)(random_) < options_.failureRate;
        if (fails) {
            if (p.format == Format::Interstitial)
                AdMediation::OnInterstitialLoadFailedEvent->Invoke(p.unit, AdMediation::kErrorNoFill);
            else
                AdMediation::OnRewardedAdLoadFailedEvent->Invoke(p.unit, AdMediation::kErrorNoFill);
            // The unit is now neither ready nor waiting, so a listener can retry with Load
            // straight away.
            continue;
        }
        // Marked before the event, so a listener may show the ad at once.
        ready_[{int(p.format), p.unit}] = true;
        if (p.format == Format::Interstitial) AdMediation::OnInterstitialLoadedEvent->Invoke(p.unit);
        else AdMediation::OnRewardedAdLoadedEvent->Invoke(p.unit);
    }

    if (!hasShowing_) return;
    Showing& ad = showing_;
    ad.elapsed += dt;
    const bool rewarded = ad.format == Format::Rewarded;
    const float wait = rewarded ? options_.rewardedSeconds : options_.interstitialCloseAfter;
    // Rounds up so that the display counts whole seconds: with a wait of 5, 0.2 elapsed shows 5,
    // 4.2 shows 1, and 5.0 gives 0 and ends the wait.
    const int left = int(std::ceil(wait - ad.elapsed));
    if (countdown_) {
        if (left > 0) countdown_->text = (rewarded ? "Reward in " : "Close in ") + std::to_string(left);
        else countdown_->text = rewarded ? "Reward granted" : "";
    }
    // `closable` turns true here and stays so for this ad, which makes the reveal and the reward
    // happen once. The reward comes when the countdown ends, not when the ad is closed.
    if (left <= 0 && !ad.closable) {
        ad.closable = true;
        if (closeButton_) closeButton_->SetActive(true);
        if (rewarded && !ad.granted) {
            ad.granted = true;
            AdMediation::OnRewardedAdReceivedRewardEvent->Invoke(ad.unit, "skip", 1);
        }
    }
    if (ad.closeRequested) {
        // `ad` refers to `showing_`, which a listener can overwrite by calling Show from the
        // hidden event, so the details are copied first. The busy flag and time scale are also
        // reset before the event: otherwise that Show would be refused, or would save 0 as the
        // game's own scale.
        const Showing closed = ad;
        hasShowing_ = false;
        DestroyAdPanel();
        if (engine::World* w = engine::World::CurrentOrNull()) w->time.timeScale = savedTimeScale_;
        if (closed.format == Format::Interstitial) AdMediation::OnInterstitialHiddenEvent->Invoke(closed.unit);
        else AdMediation::OnRewardedAdHiddenEvent->Invoke(closed.unit);
    }
}

}  // namespace sdk
