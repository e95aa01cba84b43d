#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/net/FormEncoding.h"

namespace engine::net {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AllowedScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    CURL* easy = nullptr;
    Callback done;
    std::string body;        // the request body (curl reads it from here)
    std::string contentType;
    curl_slist* headers = nullptr;
    HttpResponse response;
    std::size_t maxBody = 0;
    bool stoppedAtBody = false;  // we stopped reading on purpose
    bool refused = false;        // never started (bad URL); completes in the next Poll
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        if (t->maxBody == 0) {
            t->stoppedAtBody = true;
            return 0;  // not wanted: stop here rather than read it
        }
        if (t->response.body.size() + n > t->maxBody) {
            t->response.bodyTooLarge = true;
            return 0;
        }
        t->response.body.append(data, n);
        return n;
    }
};

// libcurl (and the TLS library under it) starts with the first request: a world that never
// sends one, like the solver's, never initialises them.
HttpClient::HttpClient() = default;

bool HttpClient::Start() {
    if (!multi_ && !startFailed_) {
        GlobalInit();
        multi_ = curl_multi_init();
        startFailed_ = multi_ == nullptr;
    }
    return multi_ != nullptr;
}

HttpClient::~HttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (auto& [id, t] : transfers_)
        if (t->easy && !t->refused) curl_multi_remove_handle(multi, t->easy);
    transfers_.clear();
    if (multi) curl_multi_cleanup(multi);
}

HttpClient::RequestId HttpClient::Send(const HttpRequest& request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->done = std::move(done);
    t->maxBody = request.maxBodyBytes;
    RequestId id = t->id;

    const bool allowed = AllowedScheme(request.url);
    if (!allowed || !Start()) {
        t->refused = true;
        t->response.networkError = true;
        t->response.error = allowed ? "the HTTP client could not start" : "only http and https URLs are allowed";
        transfers_.emplace(id, std::move(t));
        return id;
    }

    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    long timeoutMs = long(request.timeoutSeconds * 1000.0);
    if (timeoutMs < 1) timeoutMs = 1;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs < 10000 ? timeoutMs : 10000L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    if (request.method == HttpRequest::Method::Post) {
        if (!request.form.empty()) {
            t->body = EncodeForm(request.form);
            t->contentType = "Content-Type: application/x-www-form-urlencoded";
        } else {
            t->body = request.body;
            if (!request.contentType.empty()) t->contentType = "Content-Type: " + request.contentType;
        }
        if (!t->contentType.empty()) t->headers = curl_slist_append(t->headers, t->contentType.c_str());
        // No "Expect: 100-continue" round trip for small bodies.
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
    }

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        t->easy = nullptr;
        t->refused = true;
        t->response.networkError = true;
        t->response.error = "the request could not be started";
    }
    transfers_.emplace(id, std::move(t));
    return id;
}

void HttpClient::Cancel(RequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    if (it->second->easy && !it->second->refused)
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    transfers_.erase(it);
}

void HttpClient::Finish(Transfer& t, int curlCode) {
    HttpResponse& r = t.response;
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    bool stoppedOnPurpose = curlCode == CURLE_WRITE_ERROR && t.stoppedAtBody && code > 0;
    if (curlCode == CURLE_OK || stoppedOnPurpose) {
        r.code = code;
        // Only a 2xx answer is one: redirects are not followed, so a 3xx carries no data either.
        r.httpError = code < 200 || code >= 300;
        if (r.httpError) {
            r.error = "HTTP status " + std::to_string(code);
            if (code >= 300 && code < 400) r.error += " (a redirect; redirects are not followed)";
            r.body.clear();  // an error page or a redirect's page is nobody's data
        }
    } else {
        r.networkError = true;
        r.code = r.bodyTooLarge ? code : 0;
        r.error = r.bodyTooLarge ? "the answer is longer than " + std::to_string(t.maxBody) + " bytes"
                                 : (t.errorBuffer[0] ? std::string(t.errorBuffer)
                                                      : std::string(curl_easy_strerror(CURLcode(curlCode))));
        r.body.clear();
    }
}

void HttpClient::Poll() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> finished;
    // Requests refused at Send complete here, like every other.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (it->second->refused) {
            finished.push_back(std::move(it->second));
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    if (multi && !transfers_.empty()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            int result = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            if (!t) continue;
            Finish(*t, result);
            auto it = transfers_.find(t->id);
            if (it != transfers_.end()) {
                finished.push_back(std::move(it->second));
                transfers_.erase(it);
            }
        }
    }
    // Callbacks last: they may send new requests or cancel others.
    for (auto& t : finished)
        if (t->done) t->done(t->response);
}

}  // namespace engine::net
