/*
 * Answers HTTP requests on a background thread while the test thread sets the answer and reads
 * what arrived. One handler serves GET and POST: it records the request with its parsed form,
 * waits out any delay, then sends the current status and body. One mutex guards the settings and
 * the request list. Shutdown must wake waiting handlers before it joins the thread.
 */
#include "LocalServer.h"

#include <chrono>

#include <httplib.h>

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() + 0 && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out += char(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // Splits before unescaping, so an escaped "%26" stays inside its value. An empty body gives no
    // pairs, while "a=1&" ends with an empty pair.
    while (start <= body.size() && !body.empty()) {
        std::size_t amp = body.find('&', start);
        std::string part = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        std::size_t eq = part.find('=');
        if (eq == std::string::npos) out.emplace_back(Unescape(part), "");
        else out.emplace_back(Unescape(part.substr(0, eq)), Unescape(part.substr(eq + 1)));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

LocalServer::LocalServer() : server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex_);
        SeenRequest seen{req.method, req.path, req.get_header_value("Content-Type"), req.body, ParseForm(req.body)};
        // Recorded before the delay, so a test can see a request that is still waiting.
        requests_.push_back(seen);
        if (delay_ > 0.0)
            released_.wait_for(lock, std::chrono::duration<double>(delay_), [this] { return release_; });
        res.status = status_;
        res.set_content(body_, contentType_.c_str());
    };
    // One request per connection: a client's idle keep-alive never holds the server's shutdown.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

LocalServer::~LocalServer() {
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LocalServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalServer::SetStatus(int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

void LocalServer::SetBody(std::string body, std::string contentType) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = std::move(body);
    contentType_ = std::move(contentType);
}

void LocalServer::SetDelaySeconds(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    delay_ = seconds;
}

void LocalServer::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set, so later requests skip the delay too.
        release_ = true;
    }
    released_.notify_all();
}

std::vector<SeenRequest> LocalServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int LocalServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(requests_.size());
}

