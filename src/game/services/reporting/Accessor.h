#pragma once
// Builds the daily access record, posts it as a URL-encoded form and retries a failed post.
// Phones post to the publisher's endpoint over HTTPS; other platforms to the development
// endpoint on port 3000 over plain HTTP. Both hosts come from the services settings.
#include "engine/core/WorldLocal.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::net { struct HttpResponse; }

namespace Orvane {

class Accessor : public std::enable_shared_from_this<Accessor> {
public:
    static constexpr const char* lastAccess = "PREF_LAST_ACCESS_DATE";
    // The development endpoint's port (3000); tests move it to their own server.
    static inline engine::WorldLocal<int> developmentPort{3000};

    Accessor();

    const int RETRY_THRESHOLD;
    const std::string url;
    bool isInstall = false;
    int retryCount = 0;
    std::vector<std::pair<std::string, std::string>> form;

    std::string CountryCode() const;
    std::string Platform() const;
    void Access();
    void CreateFormAndPost();
    void PostAccess();
    void onWebRequestComplete(const engine::net::HttpResponse& a_asyncOp);
    bool DidAccessToday();

    // The UTC date of now as stored under "PREF_LAST_ACCESS_DATE" (MM/dd/yyyy).
    static std::string TodayText();
    // Posts made by this accessor (the first one and every retry).
    int posts() const { return m_posts; }

    // A missing endpoint host has been warned about in this world.
    static inline engine::WorldLocal<bool> s_warnedNoHost{false};
    // A report chain (a post, or the wait for its re-post) is out. The package may start twice
    // in a launch; a second start meanwhile does not post the day's record again.
    static inline engine::WorldLocal<bool> s_chainInFlight{false};

private:
    double m_timeoutSeconds;
    int m_posts = 0;
};

}  // namespace Orvane
