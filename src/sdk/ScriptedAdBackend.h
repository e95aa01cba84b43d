#pragma once
// The ad backend of tests and headless runs: requests are recorded and answered when the test
// says (or, with autoRespond, at the next pump: every load succeeds, every show is displayed and
// closed, a rewarded video grants its reward first).
#include <map>
#include <string>
#include <vector>

#include "sdk/AdBackend.h"

namespace sdk {

class ScriptedAdBackend : public AdBackend {
public:
    explicit ScriptedAdBackend(bool autoRespond) : autoRespond_(autoRespond) {}

    bool autoRespond() const { return autoRespond_; }

    // What was asked, in order: "init", "load IS <unit>", "show RV <unit>", "banner <unit>",
    // "banner show", "banner hide".
    const std::vector<std::string>& requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }
    int loadRequests(Format format) const;
    int showRequests(Format format) const;
    // Units with a load asked for and not yet answered.
    bool loading(Format format, const std::string& unit) const;

    // The test's answers; each event is delivered at once.
    void CompleteInitialize();
    void CompleteLoad(Format format, const std::string& unit);
    void FailLoad(Format format, const std::string& unit, int errorCode = AdMediation::kErrorNoFill);
    // A shown ad: displayed (rewarded), then, as asked, failed to display, or closed.
    void FailDisplay(Format format, const std::string& unit, int errorCode = AdMediation::kErrorNotReady);
    void Grant(const std::string& unit, int amount = 1);
    void Close(Format format, const std::string& unit);
    bool showing(Format format) const;

    void Initialize() override;
    void Load(Format format, const std::string& unit) override;
    bool IsReady(Format format, const std::string& unit) const override;
    void Show(Format format, const std::string& unit) override;
    void CreateBanner(const std::string& unit, AdMediation::BannerPosition position) override;
    void SetBannerShown(const std::string& unit, bool shown) override;
    bool isBannerShown() const override { return bannerShown_; }
    void Pump(float realSeconds) override;

private:
    struct Unit {
        bool loading = false;
        bool ready = false;
        bool showing = false;
    };
    Unit& unit(Format format, const std::string& id) { return units_[{int(format), id}]; }

    bool autoRespond_;
    std::vector<std::string> requests_;
    std::map<std::pair<int, std::string>, Unit> units_;
    bool initPending_ = false;
    bool bannerCreated_ = false;
    bool bannerShown_ = false;
};

}  // namespace sdk
