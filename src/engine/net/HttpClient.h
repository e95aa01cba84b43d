#pragma once
// HTTP over one libcurl multi handle (libcurl is opened at the first request). Send never blocks: the transfer advances in Poll, which the
// frame loop calls once a frame (NetSystem), and the completion callback runs inside Poll, on the
// caller's thread. TLS peers and host names are always verified; only http and https are spoken;
// redirects are not followed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/HttpRequest.h"

namespace engine::net {

struct CurlApi;

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using RequestId = std::uint64_t;

    HttpClient();
    ~HttpClient();  // cancels what is in flight; no callback runs
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; `done` runs in a later Poll (also for a request refused at once, such
    // as a bad scheme, so callers see one path). Returns an id for Cancel.
    RequestId Send(const HttpRequest& request, Callback done);
    // The request is dropped and its callback never runs. Unknown ids are ignored.
    void Cancel(RequestId id);
    // Advances every transfer without waiting and runs the callbacks of those that finished.
    void Poll();
    int inFlight() const { return int(transfers_.size()); }

    // The library the first request of the process opens (libcurl is opened once, then kept);
    // tests name a missing one to see a failed start.
    static void UseLibraryForTesting(const std::string& soname);

private:
    struct Transfer;
    void Finish(Transfer& t, int curlCode);
    // Initialises libcurl and the multi handle on first use; false when they cannot start.
    bool Start();

    const CurlApi* api_ = nullptr;  // libcurl's functions, opened by the first request
    void* multi_ = nullptr;         // CURLM*, made by the first request
    bool startFailed_ = false;
    std::string startError_;
    RequestId nextId_ = 1;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine::net
