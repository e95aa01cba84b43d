// Cost of the network system's once-a-frame poll: idle, and with one request in flight to a
// loopback server that accepts and never answers (the slow-server case of a frame).
#include "engine/core/World.h"
#include "engine/net/NetSystem.h"
#include "engine/platform/Log.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "alloc_counter.h"

namespace {

// Both benchmarks call NetSystem::OnPostLateUpdate directly, so the timed loop holds the poll and
// not the rest of a world tick. The idle case also reads AllocCount around the loop to report
// allocations per poll. The other case first sends a request to a SilentServer and polls until it
// should be waiting for the reply.
constexpr float kFrame = 1.f / 60.f;

// A listening loopback socket; the kernel completes the connection, nobody answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still zero, which asks the kernel for a free port; getsockname then reads
        // the one chosen. If bind or listen fails, port_ stays 0, and callers take that as
        // failure.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 16) == 0) {
            socklen_t len = sizeof a;
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
            port_ = ntohs(a.sin_port);
        }
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

void BM_NetPollIdle(benchmark::State& state) {
    engine::log::SetStderr(false);
    engine::World w;
    engine::net::NetSystem& net = engine::net::NetSystem::Of(w);
    for (int i = 0; i < 10; ++i) w.Tick(kFrame);
    // Read after the ten warm-up ticks, so allocations made during them are not charged to the
    // polls.
    const std::uint64_t before = AllocCount();
    for (auto _ : state) net.OnPostLateUpdate();
    state.counters["allocs_per_poll"] =
        double(AllocCount() - before) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_NetPollIdle);

void BM_NetPollOneRequestInFlight(benchmark::State& state) {
    engine::log::SetStderr(false);
    SilentServer server;
    if (server.port() == 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    engine::World w;
    engine::net::NetSystem& net = engine::net::NetSystem::Of(w);
    engine::net::HttpRequest r;
    r.method = engine::net::HttpRequest::Method::Post;
    r.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/client/access";
    r.form = {{"cc", "DE"}, {"platform", "unknown"}, {"access_type", "install"}};
    // Long enough that the timeout should not end the request while the loop is being measured.
    r.timeoutSeconds = 300;
    bool done = false;
    net.http().Send(r, [&](const engine::net::HttpResponse&) { done = true; });
    for (int i = 0; i < 10; ++i) net.OnPostLateUpdate();  // connected, request written
    for (auto _ : state) net.OnPostLateUpdate();
    // A finished request would mean that some of the polls had nothing in flight, so the result is
    // reported as an error.
    if (done) state.SkipWithError("the request ended early");
    state.counters["in_flight"] = double(net.http().inFlight());
}
BENCHMARK(BM_NetPollOneRequestInFlight);

}  // namespace
