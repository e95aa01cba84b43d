#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <string>
#include <vector>

#include "engine/net/FormEncoding.h"

namespace engine::net {

// libcurl and the thirty-odd libraries under it (TLS, whose constructors register fork handlers,
// among them) are opened at the first request: a process that sends none, like the solver, whose
// every forked try would copy their memory map and run those handlers, never loads them. Only
// the headers are used at build time, for types and constants.
struct CurlApi {
#define STEPBACK_CURL_FUNCTIONS(X)                                                                  \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo)                 \
    X(curl_easy_cleanup) X(curl_easy_strerror) X(curl_slist_append) X(curl_slist_free_all)         \
    X(curl_multi_init) X(curl_multi_cleanup) X(curl_multi_add_handle) X(curl_multi_remove_handle) \
    X(curl_multi_perform) X(curl_multi_info_read)
#define STEPBACK_CURL_POINTER(name) decltype(&::name) name = nullptr;
    STEPBACK_CURL_FUNCTIONS(STEPBACK_CURL_POINTER)
#undef STEPBACK_CURL_POINTER
    std::string error;
};

namespace {

CurlApi LoadCurl(const char* soname) {
    CurlApi c;
    // The library stays open for the life of the process.
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        c.error = std::string("libcurl cannot be opened") + (why ? std::string(": ") + why : "");
        return c;
    }
#define STEPBACK_CURL_FIND(name)                                                \
    c.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));           \
    if (!c.name) {                                                              \
        c.error = "libcurl has no function " #name;                             \
        return c;                                                               \
    }
    STEPBACK_CURL_FUNCTIONS(STEPBACK_CURL_FIND)
#undef STEPBACK_CURL_FIND
    if (c.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl could not initialise";
    return c;
}

std::string& LibraryName() {
    static std::string name = "libcurl.so.4";  // the name Debian's libcurl4 ships
    return name;
}

// libcurl's functions, opened and initialised once; null with `error` set when they cannot be.
const CurlApi* GetCurl(std::string& error) {
    static const CurlApi curl = LoadCurl(LibraryName().c_str());
    if (!curl.error.empty()) {
        error = curl.error;
        return nullptr;
    }
    return &curl;
}

bool AllowedScheme(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

struct HttpClient::Transfer {
    RequestId id = 0;
    const CurlApi* api = nullptr;  // set with `easy`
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
        if (easy) api->curl_easy_cleanup(easy);
        if (headers) api->curl_slist_free_all(headers);
    }

    // curl's write callback. Returning fewer bytes than were offered makes curl abort the transfer
    // with CURLE_WRITE_ERROR; the two flags tell Finish which of the stops it was.
    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        if (t->maxBody == 0) {
            t->stoppedAtBody = true;
            return 0;  // not wanted: stop here rather than read it
        }
        // Tested before appending, so the stored body never passes the limit: with maxBody 1000
        // and 900 bytes held, a chunk of 200 is dropped whole and the transfer ends.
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
        api_ = GetCurl(startError_);
        if (api_) {
            multi_ = api_->curl_multi_init();
            if (!multi_) startError_ = "libcurl could not make a multi handle";
        }
        startFailed_ = multi_ == nullptr;
    }
    return multi_ != nullptr;
}

void HttpClient::UseLibraryForTesting(const std::string& soname) { LibraryName() = soname; }

HttpClient::~HttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (auto& [id, t] : transfers_)
        if (t->easy && !t->refused) api_->curl_multi_remove_handle(multi, t->easy);
    transfers_.clear();
    if (multi) api_->curl_multi_cleanup(multi);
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
        t->response.error = allowed ? "the HTTP client could not start: " + startError_
                                    : "only http and https URLs are allowed";
        transfers_.emplace(id, std::move(t));
        return id;
    }

    CURL* e = api_->curl_easy_init();
    if (!e) {
        t->refused = true;
        t->response.networkError = true;
        t->response.error = "the request could not be started";
        transfers_.emplace(id, std::move(t));
        return id;
    }
    t->api = api_;
    t->easy = e;
    api_->curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    api_->curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    api_->curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    api_->curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    api_->curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    api_->curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    long timeoutMs = long(request.timeoutSeconds * 1000.0);
    if (timeoutMs < 1) timeoutMs = 1;
    api_->curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    api_->curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs < 10000 ? timeoutMs : 10000L);
    api_->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    api_->curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    api_->curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    api_->curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    if (request.method == HttpRequest::Method::Post) {
        if (!request.form.empty()) {
            t->body = EncodeForm(request.form);
            t->contentType = "Content-Type: application/x-www-form-urlencoded";
        } else {
            t->body = request.body;
            if (!request.contentType.empty()) t->contentType = "Content-Type: " + request.contentType;
        }
        if (!t->contentType.empty()) t->headers = api_->curl_slist_append(t->headers, t->contentType.c_str());
        // No "Expect: 100-continue" round trip for small bodies.
        t->headers = api_->curl_slist_append(t->headers, "Expect:");
        api_->curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        api_->curl_easy_setopt(e, CURLOPT_POST, 1L);
        api_->curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        api_->curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
    }

    if (api_->curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        api_->curl_easy_cleanup(e);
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
        api_->curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    transfers_.erase(it);
}

void HttpClient::Finish(Transfer& t, int curlCode) {
    HttpResponse& r = t.response;
    long code = 0;
    api_->curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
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
                                                      : std::string(api_->curl_easy_strerror(CURLcode(curlCode))));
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
        api_->curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = api_->curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            api_->curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            int result = msg->data.result;
            api_->curl_multi_remove_handle(multi, msg->easy_handle);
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
