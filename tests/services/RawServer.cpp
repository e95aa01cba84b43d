/*
 * Runs one background thread that polls a loopback listening socket, takes connections one at a
 * time, reads once, sends the fixed reply and closes. The constructor binds the socket before it
 * starts the thread, so the port is known once the object exists. The destructor raises the stop
 * flag and joins first, because the thread still uses the listening socket until it ends.
 */
#include "RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int ListenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads it back.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

RawServer::RawServer(std::string reply) : reply_(std::move(reply)) {
    listenFd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd p{listenFd_, POLLIN, 0};
            // The 20 ms limit bounds how long an idle thread takes to notice stop_. If listening
            // failed, poll ignores the -1 descriptor and merely times out.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(listenFd_, nullptr, nullptr);
            if (c < 0) continue;
            ++connections_;
            // Read what the client sent (so it is not reset), answer, hang up.
            char buf[4096];
            pollfd in{c, POLLIN, 0};
            if (::poll(&in, 1, 500) > 0) (void)::recv(c, buf, sizeof buf, 0);
            (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    });
}

RawServer::~RawServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// Gives 0 when no socket could be bound.
int ClosedPort() {
    int port = 0;
    int fd = ListenOnLoopback(port);
    if (fd >= 0) ::close(fd);
    return port;
}
