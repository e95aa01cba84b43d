#pragma once
// One HTTP request as the game sends it: a GET, or a POST of a URL-encoded form or a raw body.
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;                 // http:// or https:// only; anything else fails at once
    // POST bodies: a form (fields in this order, each name and value escaped) or a raw body.
    std::vector<std::pair<std::string, std::string>> form;
    std::string body;
    std::string contentType;         // for a raw body
    double timeoutSeconds = 15.0;    // the whole transfer, connecting included
    // How much of the answer's body is kept. 0: none is read at all; the transfer stops at the
    // first body byte (the status code is already known then) and still counts as answered.
    std::size_t maxBodyBytes = 0;
};

struct HttpResponse {
    long code = 0;              // HTTP status; 0 when no answer came (refused, timed out, garbage)
    bool networkError = false;  // no usable HTTP answer
    bool httpError = false;     // an answer whose status is not 2xx (a redirect is one: none is followed)
    std::string error;          // what went wrong, one line (never holds the body)
    std::string body;           // at most maxBodyBytes
    bool bodyTooLarge = false;  // the answer was longer than maxBodyBytes (counts as a network error)
    bool ok() const { return !networkError && !httpError; }
};

}  // namespace engine::net
