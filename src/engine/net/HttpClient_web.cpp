// HttpClient in the browser: each request is one fetch() of the page. The browser does TLS and
// its checks; the answer must allow the game's origin (CORS), or it is a network error like a
// refused connection. Redirects are not followed (fetch's "manual" mode), cookies are never sent,
// and an answer's body is read only up to maxBodyBytes. Completions are queued on the JS side and
// handed over in Poll, on the frame loop, as on the desktop.
#include "engine/net/HttpClient.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "engine/net/FormEncoding.h"

namespace engine::net {

namespace {

bool AllowedScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// How a fetch ended, as the JS side reports it.
enum Outcome { kAnswered = 0, kNetworkError = 1, kRedirect = 2, kTooLarge = 3 };

EM_JS(void, web_http_start, (double id, int post, const char* urlPtr, const char* bodyPtr, int bodyLen,
                             const char* typePtr, double timeoutMs, double maxBody), {
    const http = Module.stepbackHttp || (Module.stepbackHttp = {live: new Map(), done: [], cur: null});
    const url = UTF8ToString(urlPtr);
    const init = {method: post ? "POST" : "GET", redirect: "manual", credentials: "omit", cache: "no-store"};
    if (post) {
        init.body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLen);
        const type = UTF8ToString(typePtr);
        if (type) init.headers = {"Content-Type": type};
    }
    const ctl = new AbortController();
    init.signal = ctl.signal;
    const entry = {ctl: ctl, timer: setTimeout(() => ctl.abort(), timeoutMs)};
    http.live.set(id, entry);
    const finish = (r) => {
        clearTimeout(entry.timer);
        if (http.live.get(id) !== entry) return;  // cancelled meanwhile
        http.live.delete(id);
        r.id = id;
        http.done.push(r);
    };
    const failed = (e) => finish({outcome: 1, code: 0,
                                  error: ctl.signal.aborted ? "timed out" : String((e && e.message) || e)});
    (async () => {
        let resp;
        try { resp = await fetch(url, init); } catch (e) { failed(e); return; }
        if (resp.type === "opaqueredirect") { finish({outcome: 2, code: 0}); return; }
        const code = resp.status;
        if (maxBody === 0 || code < 200 || code >= 300 || !resp.body) {
            try { if (resp.body) resp.body.cancel(); } catch (e) {}
            finish({outcome: 0, code: code});
            return;
        }
        const chunks = [];
        let size = 0;
        try {
            const reader = resp.body.getReader();
            for (;;) {
                const part = await reader.read();
                if (part.done) break;
                size += part.value.length;
                if (size > maxBody) {
                    reader.cancel();
                    finish({outcome: 3, code: code});
                    return;
                }
                chunks.push(part.value);
            }
        } catch (e) { failed(e); return; }
        const body = new Uint8Array(size);
        let at = 0;
        for (const c of chunks) { body.set(c, at); at += c.length; }
        finish({outcome: 0, code: code, body: body});
    })();
});

EM_JS(void, web_http_cancel, (double id), {
    const http = Module.stepbackHttp;
    if (!http) return;
    const entry = http.live.get(id);
    if (!entry) return;
    http.live.delete(id);
    clearTimeout(entry.timer);
    entry.ctl.abort();
});

// Takes the next finished request: its id, or 0 when none is waiting.
EM_JS(double, web_http_take, (), {
    const http = Module.stepbackHttp;
    if (!http || http.done.length === 0) return 0;
    http.cur = http.done.shift();
    return http.cur.id;
});
EM_JS(int, web_http_outcome, (), { return Module.stepbackHttp.cur.outcome; });
EM_JS(int, web_http_code, (), { return Module.stepbackHttp.cur.code; });
EM_JS(int, web_http_body_size, (), {
    const b = Module.stepbackHttp.cur.body;
    return b ? b.length : 0;
});
EM_JS(void, web_http_body_copy, (char* dst), {
    const b = Module.stepbackHttp.cur.body;
    if (b) HEAPU8.set(b, dst);
});
EM_JS(int, web_http_error_copy, (char* dst, int capacity), {
    const e = Module.stepbackHttp.cur.error || "";
    return stringToUTF8(e, dst, capacity);
});

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    Callback done;
    HttpResponse response;
    std::size_t maxBody = 0;
    bool refused = false;  // never started (bad URL); completes in the next Poll
    bool started = false;
};

HttpClient::HttpClient() { multi_ = nullptr; }  // no libcurl handle: the browser holds the transfers

HttpClient::~HttpClient() {
    for (auto& [id, t] : transfers_)
        if (t->started) web_http_cancel(double(id));
    transfers_.clear();
}

HttpClient::RequestId HttpClient::Send(const HttpRequest& request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->done = std::move(done);
    t->maxBody = request.maxBodyBytes;
    const RequestId id = t->id;
    if (!AllowedScheme(request.url)) {
        t->refused = true;
        t->response.networkError = true;
        t->response.error = "only http and https URLs are allowed";
        transfers_.emplace(id, std::move(t));
        return id;
    }
    std::string body, contentType;
    const bool post = request.method == HttpRequest::Method::Post;
    if (post) {
        if (!request.form.empty()) {
            body = EncodeForm(request.form);
            contentType = "application/x-www-form-urlencoded";
        } else {
            body = request.body;
            contentType = request.contentType;
        }
    }
    double timeoutMs = request.timeoutSeconds * 1000.0;
    if (timeoutMs < 1) timeoutMs = 1;
    web_http_start(double(id), post ? 1 : 0, request.url.c_str(), body.data(), int(body.size()),
                   contentType.c_str(), timeoutMs, double(request.maxBodyBytes));
    t->started = true;
    transfers_.emplace(id, std::move(t));
    return id;
}

void HttpClient::Cancel(RequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    if (it->second->started) web_http_cancel(double(id));
    transfers_.erase(it);
}

void HttpClient::Finish(Transfer& t, int outcome) {
    HttpResponse& r = t.response;
    const long code = web_http_code();
    switch (outcome) {
        case kAnswered:
            r.code = code;
            // Only a 2xx answer is one.
            r.httpError = code < 200 || code >= 300;
            if (r.httpError) {
                r.error = "HTTP status " + std::to_string(code);
            } else if (t.maxBody > 0) {
                r.body.resize(std::size_t(web_http_body_size()));
                if (!r.body.empty()) web_http_body_copy(r.body.data());
            }
            break;
        case kRedirect:
            // The browser hides a redirect's status from the page.
            r.httpError = true;
            r.error = "a redirect; redirects are not followed";
            break;
        case kTooLarge:
            r.networkError = true;
            r.bodyTooLarge = true;
            r.code = code;
            r.error = "the answer is longer than " + std::to_string(t.maxBody) + " bytes";
            break;
        default: {
            r.networkError = true;
            char buf[256];
            web_http_error_copy(buf, int(sizeof buf));
            r.error = buf[0] ? buf : "the request failed";
            // The browser tells the page no more than that a fetch failed.
            if (r.error != "timed out")
                r.error += " (a refused connection, or an answer that does not allow this page: CORS)";
            break;
        }
    }
}

void HttpClient::Poll() {
    std::vector<std::unique_ptr<Transfer>> finished;
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (it->second->refused) {
            finished.push_back(std::move(it->second));
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    while (const double taken = web_http_take()) {
        auto it = transfers_.find(RequestId(taken));
        if (it == transfers_.end()) continue;  // cancelled
        Finish(*it->second, web_http_outcome());
        finished.push_back(std::move(it->second));
        transfers_.erase(it);
    }
    // Callbacks last: they may send new requests or cancel others.
    for (auto& t : finished)
        if (t->done) t->done(t->response);
}

}  // namespace engine::net
