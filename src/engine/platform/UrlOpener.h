#pragma once
// Opens a web link with the system's URL handler (xdg-open on Linux), started directly with an
// argument vector: no shell ever sees the link. Only http and https links are opened.
#include <functional>
#include <string>

namespace engine::platform {

class UrlOpener {
public:
    // Replaces how links are opened (tests record them; headless runs only log them). An
    // empty function restores the system handler.
    using Handler = std::function<bool(const std::string& url, std::string& error)>;
    static void SetHandler(Handler handler);

    // False with `error` set for an empty link, a scheme other than http/https, a link with
    // spaces or control characters, or a handler that could not be started.
    static bool Open(const std::string& url, std::string& error);
    static bool IsOpenable(const std::string& url, std::string& error);
};

}  // namespace engine::platform
