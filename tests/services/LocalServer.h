#pragma once
// An HTTP server for the tests, on a free port of 127.0.0.1, on its own thread.
//
// LocalServer answers with cpp-httplib: by default 200 "ok"; a test sets the status, the body
// or a delay (the handler then waits until the delay passes or the server is released). Every
// request it saw is recorded.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib { class Server; }

struct SeenRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    // The form body split in order, each name and value unescaped.
    std::vector<std::pair<std::string, std::string>> form;
};

class LocalServer {
public:
    LocalServer();
    ~LocalServer();

    int port() const { return port_; }
    std::string Url(const std::string& path) const;

    void SetStatus(int status);
    void SetBody(std::string body, std::string contentType = "text/plain");
    // Each answer waits this long first (or until Release).
    void SetDelaySeconds(double seconds);
    void Release();

    std::vector<SeenRequest> Requests() const;
    int RequestCount() const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    int status_ = 200;
    std::string body_ = "ok";
    std::string contentType_ = "text/plain";
    double delay_ = 0.0;
    std::vector<SeenRequest> requests_;
};


// Splits "a=1&b=%20" into ordered, unescaped pairs.
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body);
