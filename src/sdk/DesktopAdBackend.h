#pragma once
// The ad backend of the desktop game: loads answer after a set latency and fail at a set rate;
// shown ads are placeholder panels drawn by the interface layer over the game, clearly labelled
// as such, and the banner is a strip at the bottom centre. While a full-screen ad is up the
// game clock stands still, as a phone pauses the game under an ad.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sdk/AdBackend.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace sdk {

class DesktopAdBackend : public AdBackend {
public:
    explicit DesktopAdBackend(const AdMediation::DesktopOptions& options);
    ~DesktopAdBackend() override;

    void Initialize() override;
    void Load(Format format, const std::string& unit) override;
    bool IsReady(Format format, const std::string& unit) const override;
    void Show(Format format, const std::string& unit) override;
    void CreateBanner(const std::string& unit, AdMediation::BannerPosition position) override;
    void SetBannerShown(const std::string& unit, bool shown) override;
    bool isBannerShown() const override { return bannerShown_; }
    void Pump(float realSeconds) override;

    // The close button of the ad on screen (tests and the overlay's own button).
    void CloseShownAd();

private:
    struct Pending {
        Format format;
        std::string unit;
        float remaining;
    };
    struct Showing {
        Format format;
        std::string unit;
        float elapsed = 0.f;
        bool granted = false;
        bool closable = false;
        bool closeRequested = false;
    };

    engine::GameObject* Overlay();
    void BuildAdPanel(const Showing& ad);
    void DestroyAdPanel();

    AdMediation::DesktopOptions options_;
    std::mt19937 random_;
    std::vector<Pending> pending_;
    std::map<std::pair<int, std::string>, bool> ready_;
    float initIn_ = -1.f;
    bool hasShowing_ = false;
    Showing showing_;
    float savedTimeScale_ = 1.f;

    std::string bannerUnit_;
    AdMediation::BannerPosition bannerPosition_ = AdMediation::BannerPosition::BottomCenter;
    bool bannerShown_ = false;

    engine::GameObject* overlay_ = nullptr;
    engine::GameObject* panel_ = nullptr;
    engine::GameObject* closeButton_ = nullptr;
    engine::Text* countdown_ = nullptr;
    engine::GameObject* banner_ = nullptr;
};

}  // namespace sdk
