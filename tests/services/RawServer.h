#pragma once
// A loopback server that answers every connection with fixed bytes that are not HTTP, then
// hangs up; and a loopback port with nothing listening on it.
#include <atomic>
#include <string>
#include <thread>

class RawServer {
public:
    explicit RawServer(std::string reply);
    ~RawServer();
    int port() const { return port_; }
    int Connections() const { return connections_; }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::string reply_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A loopback port with nothing listening on it (taken from the system, then let go).
int ClosedPort();
