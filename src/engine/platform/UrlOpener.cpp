#include "engine/platform/UrlOpener.h"

#include "engine/platform/Overrides.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <cctype>
#include <thread>

// POSIX leaves this declaration to the program; the child gets the environment unchanged.
extern char** environ;

namespace engine::platform {

namespace {

UrlOpener::Handler& CustomHandler() { return CurrentOverrides().urlHandler; }

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

#ifdef __EMSCRIPTEN__
// In the page a link opens in a new tab of the browser, detached from the game's page. The link
// was checked above (http/https, no spaces or control characters) and goes in as a string only.
EM_JS(int, web_open_url, (const char* url), {
    const w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return w === null ? 0 : 1;
});

bool SpawnSystemHandler(const std::string& url, std::string& error) {
    // "noopener" makes window.open answer null even when the tab opened: only a thrown error
    // (a page without a window) is a failure.
    (void)web_open_url(url.c_str());
    (void)error;
    return true;
}
#else
bool SpawnSystemHandler(const std::string& url, std::string& error) {
    // "--" would be taken by some handlers as a file name; the scheme check already rules out
    // a link that starts like an option.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        error = "cannot start xdg-open: " + std::string(std::strerror(rc));
        return false;
    }
    // Reap the handler when it ends so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return true;
}
#endif

}  // namespace

void UrlOpener::SetHandler(Handler handler) { CustomHandler() = std::move(handler); }

bool UrlOpener::IsOpenable(const std::string& url, std::string& error) {
    if (url.empty()) {
        error = "the link is empty";
        return false;
    }
    if (!StartsWithNoCase(url, "https://") && !StartsWithNoCase(url, "http://")) {
        error = "only http and https links are opened: \"" + url + "\"";
        return false;
    }
    // Unsigned, so that bytes of UTF-8 characters are 0x80 or more and pass instead of comparing
    // as negative.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) {
            error = "the link has a space or a control character";
            return false;
        }
    return true;
}

bool UrlOpener::Open(const std::string& url, std::string& error) {
    if (!IsOpenable(url, error)) return false;
    if (CustomHandler()) return CustomHandler()(url, error);
    return SpawnSystemHandler(url, error);
}

}  // namespace engine::platform
