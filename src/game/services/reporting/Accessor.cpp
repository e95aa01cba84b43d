/*
 * Turns a start into at most one chain of form posts and stores the UTC date only when a post
 * succeeds, so a day that failed can be tried again at a later start. DidAccessToday comes first
 * because it also sets isInstall, which CreateFormAndPost puts into the form. PostAccess sends
 * that form, and the completion handler either schedules PostAccess again or ends the chain. The
 * in-flight flag is static, so it covers a chain begun by an earlier accessor too.
 */
#include "services/reporting/Accessor.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "common/GamePrefs.h"
#include "engine/core/World.h"
#include "engine/net/NetSystem.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Locale.h"
#include "engine/platform/Log.h"
#include "engine/platform/WallClock.h"
#include "sdk/ServicesSettings.h"
#include "services/reporting/Identifier.h"
#include "services/reporting/Referrer.h"
#include "services/reporting/Sundial.h"

namespace Orvane {

namespace {

constexpr const char* kPath = "/client/access";
// The pause before a failed post is sent again.
constexpr double kRetryDelaySeconds = 1.0;
constexpr double kDefaultTimeoutSeconds = 10.0;

bool IsPhone() {
    auto k = engine::platform::DeviceInfo::Kind();
    return k == engine::platform::PlatformKind::Android || k == engine::platform::PlatformKind::IPhone;
}

std::string EndpointUrl() {
    const sdk::ServicesSettings& s = sdk::ServicesSettings::Current();
    const char* key = IsPhone() ? "access_report.production_host" : "access_report.development_host";
    const std::string host = s.Text(key);
    if (host.empty()) {
        // Once a run: the package may start twice.
        if (!Accessor::s_warnedNoHost)
            engine::log::Warning(std::string("access report: no \"") + key +
                                 "\" in the services settings; no report can be sent");
        Accessor::s_warnedNoHost = true;
        return {};
    }
    if (IsPhone()) return "https://" + host + kPath;
    return "http://" + host + ":" + std::to_string(Accessor::developmentPort) + kPath;
}

}  // namespace

// Host, port and timeout are read once, here; a later change of the settings or of developmentPort
// reaches only an accessor made afterwards.
Accessor::Accessor()
    : RETRY_THRESHOLD(IsPhone() ? 10 : 1),
      url(EndpointUrl()),
      m_timeoutSeconds(sdk::ServicesSettings::Current().Has("access_report.timeout_seconds")
                           ? sdk::ServicesSettings::Current().Number("access_report.timeout_seconds")
                           : kDefaultTimeoutSeconds) {}

std::string Accessor::CountryCode() const { return engine::platform::Locale::RegionCode(); }

std::string Accessor::Platform() const {
    switch (engine::platform::DeviceInfo::Kind()) {
    case engine::platform::PlatformKind::Android: return "android";
    case engine::platform::PlatformKind::IPhone: return "ios";
    default: return "unknown";
    }
}

std::string Accessor::TodayText() {
    std::time_t t = std::chrono::system_clock::to_time_t(engine::platform::WallClock::Now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    // tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 arrives as 2, 5 and 124 and
    // becomes "03/05/2024".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    return buf;
}

void Accessor::Access() {
    if (!DidAccessToday()) CreateFormAndPost();
}

// More than a query: "new" stands in for an absent date and marks an install. Since the date is
// written only on success, a first record that failed is still sent as an install next time.
bool Accessor::DidAccessToday() {
    const std::string last = GamePrefs::GetString(lastAccess, "new");
    isInstall = last == "new";
    return last == TodayText();
}

void Accessor::CreateFormAndPost() {
    // The form is a member that retries reuse; without clearing, a second call would append every
    // field again.
    form.clear();
    form.emplace_back("cc", CountryCode());
    form.emplace_back("platform", Platform());
    form.emplace_back("package_name", sdk::ServicesSettings::Current().Text("app.package_name"));
    form.emplace_back("cuid", Sundial::identifier ? Sundial::identifier->CustomUser() : std::string());
    form.emplace_back("idfv", engine::platform::DeviceInfo::UniqueIdentifier());
    form.emplace_back("access_type", isInstall ? "install" : "access");
    // An absent flag counts as tracking allowed. Identifier writes the flag before it announces
    // itself ready, so a form built after that follows the platform's answer; with tracking off
    // the field is left out, not sent empty.
    if (GamePrefs::GetInt(Identifier::trackingEnabled, 1) == 1)
        form.emplace_back("idfa", Sundial::identifier ? Sundial::identifier->ForAdvertising() : std::string());
    if (Sundial::referrer) {
        std::optional<Orvane::Network> network = Sundial::referrer->Network();
        // Only Facebook adds fields; a record with any other stored network looks the same as one
        // with none.
        if (network && *network == Network::Facebook) {
            form.emplace_back("network", "facebook");
            form.emplace_back("deeplink_content", Sundial::referrer->ReferrerContent);
        }
    }
    PostAccess();
}

void Accessor::PostAccess() {
    // A retry can fire when no world is current. The flag has to drop here, or Sundial would take
    // the chain for still running and skip later records.
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) {
        s_chainInFlight = false;
        return;
    }
    engine::net::HttpRequest request;
    request.method = engine::net::HttpRequest::Method::Post;
    request.url = url;
    request.form = form;
    request.timeoutSeconds = m_timeoutSeconds;
    request.maxBodyBytes = 0;  // only the status counts; the answer's body is never read
    ++m_posts;
    // Set before Send, so that an answer delivered during the call could clear it without being
    // overwritten afterwards.
    s_chainInFlight = true;
    // The chain keeps this accessor alive until it ends, even after a new start replaced it.
    std::shared_ptr<Accessor> self = shared_from_this();
    engine::net::NetSystem::Of(*world).http().Send(
        request, [self](const engine::net::HttpResponse& r) { self->onWebRequestComplete(r); });
}

void Accessor::onWebRequestComplete(const engine::net::HttpResponse& a_asyncOp) {
    if (a_asyncOp.networkError || a_asyncOp.httpError) {
        // The threshold counts retries, not posts: 10 on phones allows 11 posts in all, and 1
        // elsewhere allows 2.
        if (retryCount < RETRY_THRESHOLD) {
            ++retryCount;
            engine::log::Info("[SUNDIAL] ERROR: " + std::to_string(a_asyncOp.code));
            engine::World* world = engine::World::CurrentOrNull();
            if (!world) {
                s_chainInFlight = false;
                return;
            }
            std::shared_ptr<Accessor> self = shared_from_this();
            // The in-flight flag stays set during the wait, and the captured pointer keeps the
            // form and the retry count alive for the next post.
            engine::net::NetSystem::Of(*world).CallAfter(kRetryDelaySeconds, [self] { self->PostAccess(); });
            return;
        }
        // Retries are used up: the stored date stays as it was, so DidAccessToday still answers
        // false at the next start.
        s_chainInFlight = false;
        return;
    }
    s_chainInFlight = false;
    engine::log::Info("[SUNDIAL] SUCCESSFUL: " + std::to_string(a_asyncOp.code));
    GamePrefs::SetString(lastAccess, TodayText());
}

}  // namespace Orvane
