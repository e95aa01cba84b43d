// The HTTP client and the network system against real servers on loopback ports.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <httplib.h>

#include "LocalServer.h"
#include "RawServer.h"
#include "ServicesFixture.h"
#include "engine/net/FormEncoding.h"
#include "engine/net/HttpClient.h"

using engine::net::HttpRequest;
using engine::net::HttpResponse;

namespace {

// Sends one request through the world's client and ticks until it completes.
struct Exchange {
    // Stays empty until the callback has run, which tells a request that never completed apart
    // from one that completed with an error.
    std::optional<HttpResponse> response;
    // Counts the frames that ended without an answer; the tests of slow servers use it to show
    // that the client does not block the frame.
    int framesInFlight = 0;
};

Exchange SendAndWait(ServicesWorld& w, const HttpRequest& request, int realMsPerFrame = 2) {
    Exchange x;
    w.net().http().Send(request, [&x](const HttpResponse& r) { x.response = r; });
    // The bound keeps a lost callback from hanging the test. At 2 ms a frame, 5000 frames take
    // about 10 s, longer than the 5 s timeout set by Get, so a stuck request is reported as a
    // timeout before the loop gives up.
    for (int i = 0; i < 5000 && !x.response; ++i) {
        w.Tick(1, realMsPerFrame);
        if (!x.response) ++x.framesInFlight;
    }
    return x;
}

// With maxBody at 0 the answer's body is dropped and the request still succeeds, whatever the
// body's length. Above 0 it is a hard limit: a longer body turns the answer into a network error.
HttpRequest Get(const std::string& url, std::size_t maxBody = 0) {
    HttpRequest r;
    r.url = url;
    r.maxBodyBytes = maxBody;
    r.timeoutSeconds = 5.0;
    return r;
}

}  // namespace

TEST(FormEncoding, EscapesEverythingButTheUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Escaping works on bytes, not characters: the two UTF-8 bytes of é become %C3%A9. A space
    // becomes %20 and not "+", and a literal "+" is escaped as %2B, so a reader that treats "+" as
    // a space still gets the right text.
    for (Case c : {Case{"plain-Text_1.0~", "plain-Text_1.0~"}, Case{"a b", "a%20b"}, Case{"a&b=c", "a%26b%3Dc"},
                   Case{"100%", "100%25"}, Case{"+/?#", "%2B%2F%3F%23"}, Case{"\xC3\xA9", "%C3%A9"},
                   Case{"line\nbreak", "line%0Abreak"}, Case{"", ""}}) {
        EXPECT_EQ(engine::net::EscapeFormComponent(c.in), c.out) << c.in;
    }
    // The fields keep the order given, "b" before "a". Names are escaped like values, and an empty
    // value keeps its "=".
    EXPECT_EQ(engine::net::EncodeForm({{"b", "2"}, {"a", "x&y"}, {"k y", ""}}), "b=2&a=x%26y&k%20y=");
}

TEST(HttpClient, PostsAFormWithItsFieldsInOrder) {
    ServicesWorld w;
    LocalServer server;
    HttpRequest r = Get(server.Url("/client/access"));
    r.method = HttpRequest::Method::Post;
    // The names are not in alphabetical order, so sorting them would show. The "&" and "=" inside
    // a value would split the form in the wrong places if they were sent unescaped.
    r.form = {{"zeta", "1"}, {"alpha", "a&b=c"}, {"name with space", "\xC3\xA9t\xC3\xA9"}};
    Exchange x = SendAndWait(w, r);
    ASSERT_TRUE(x.response);
    EXPECT_TRUE(x.response->ok()) << x.response->error;
    EXPECT_EQ(x.response->code, 200);
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/client/access");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].form, r.form);
}

TEST(HttpClient, AnswersByStatusAndBodyLimit) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::size_t maxBody;
        bool ok, networkError, httpError;
        long code;
        std::string keptBody;
    };
    const std::string big(200000, 'x');
    // Statuses from 300 up, redirects included, count as HTTP errors. The body that is too long is
    // a network error instead, but keeps code 200, because the status had arrived before the limit
    // of 1000 was passed.
    for (const Case& c : {Case{"kept body", 200, "hello", 100, true, false, false, 200, "hello"},
                          Case{"server error", 500, "oops", 100, false, false, true, 500, ""},
                          Case{"not found", 404, "", 0, false, false, true, 404, ""},
                          Case{"no content", 204, "", 100, true, false, false, 204, ""},
                          // Redirects are not followed: their pages are nobody's data either.
                          Case{"moved permanently", 301, "moved", 100, false, false, true, 301, ""},
                          Case{"found elsewhere", 302, "elsewhere", 100, false, false, true, 302, ""},
                          Case{"redirect, body not wanted", 307, "", 0, false, false, true, 307, ""},
                          Case{"body not wanted", 200, big, 0, true, false, false, 200, ""},
                          Case{"body too long", 200, big, 1000, false, true, false, 200, ""},
                          Case{"garbage body, unread", 200, "\x01\x02garbage\xff", 0, true, false, false, 200, ""}}) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        LocalServer server;
        server.SetStatus(c.status);
        server.SetBody(c.body);
        Exchange x = SendAndWait(w, Get(server.Url("/x"), c.maxBody));
        ASSERT_TRUE(x.response);
        EXPECT_EQ(x.response->ok(), c.ok) << x.response->error;
        EXPECT_EQ(x.response->networkError, c.networkError);
        EXPECT_EQ(x.response->httpError, c.httpError);
        EXPECT_EQ(x.response->code, c.code);
        // A failed answer never hands over a body, even when it would fit: "oops" has 4 bytes
        // under a limit of 100 and is still dropped.
        if (c.ok) EXPECT_EQ(x.response->body, c.keptBody);
        else EXPECT_TRUE(x.response->body.empty());
    }
}

TEST(HttpClient, NoAnswerIsANetworkErrorWithCodeZero) {
    ServicesWorld w;
    {
        SCOPED_TRACE("refused");
        Exchange x = SendAndWait(w, Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"));
        ASSERT_TRUE(x.response);
        EXPECT_TRUE(x.response->networkError);
        EXPECT_EQ(x.response->code, 0);
        EXPECT_FALSE(x.response->error.empty());
    }
    {
        SCOPED_TRACE("not HTTP");
        // The connection succeeds here, but the answer has no valid status line, so the code stays
        // 0 just as for a refused connection.
        RawServer raw("this is not an HTTP answer\r\n\r\n");
        Exchange x = SendAndWait(w, Get("http://127.0.0.1:" + std::to_string(raw.port()) + "/"));
        ASSERT_TRUE(x.response);
        EXPECT_TRUE(x.response->networkError);
        EXPECT_EQ(x.response->code, 0);
        // Exactly one connection: the client must not send the request again on its own after a
        // bad answer.
        EXPECT_EQ(raw.Connections(), 1);
    }
}

// libcurl is opened at the first request; when it cannot be, every request fails with the
// reason, and the client neither crashes nor tries again. Run in a fresh process: a library
// once opened stays open.
TEST(HttpClient, ALibcurlThatCannotBeOpenedFailsEachRequestWithTheReason) {
    // This style starts the test program anew for the child. A plain fork would inherit a libcurl
    // already opened by an earlier test, and the replaced name would then have no effect.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            engine::net::HttpClient::UseLibraryForTesting("libcurl-not-installed.so.4");
            engine::net::HttpClient client;
            int failed = 0;
            for (int i = 0; i < 2; ++i) {
                // A failed request still reports through its callback, and that happens in Poll.
                // Each pass therefore sends once and polls once, and two failures are expected in
                // the end.
                client.Send(Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"), [&](const HttpResponse& r) {
                    if (r.networkError && r.code == 0 &&
                        r.error.find("libcurl cannot be opened") != std::string::npos &&
                        r.error.find("libcurl-not-installed.so.4") != std::string::npos)
                        ++failed;
                    else
                        std::fprintf(stderr, "unexpected answer: %s\n", r.error.c_str());
                });
                client.Poll();
            }
            std::exit(failed == 2 && client.inFlight() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HttpClient, OnlyHttpAndHttpsAreSpokenAndARefusalStillCompletesInAPoll) {
    ServicesWorld w;
    const auto tmp = std::filesystem::temp_directory_path() / "stepback-http-scheme-probe";
    std::filesystem::remove(tmp);
    // The upper-case scheme is listed because schemes are compared without regard to case, so the
    // refusal must not depend on the spelling.
    for (std::string url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "",
                            "FILE:///etc/hostname", "dict://127.0.0.1:1/"}) {
        SCOPED_TRACE(url);
        bool called = false;
        HttpResponse got;
        // A body of up to 1000 bytes is allowed, so the content of a local file would be kept if
        // it were read, and the check for an empty body below means something.
        w.net().http().Send(Get(url, 1000), [&](const HttpResponse& r) { called = true; got = r; });
        EXPECT_FALSE(called) << "callbacks never run inside Send";
        // One frame must be enough, since a refused URL has no network exchange to wait for.
        w.Tick();
        ASSERT_TRUE(called);
        EXPECT_TRUE(got.networkError);
        EXPECT_TRUE(got.body.empty());
        EXPECT_NE(got.error.find("only http and https"), std::string::npos) << got.error;
    }
}

TEST(HttpClient, FramesKeepTickingWhileASlowServerAnswers) {
    ServicesWorld w;
    LocalServer server;
    // Half a second at 5 ms a frame is about 100 frames. The check asks for more than 10, which
    // leaves room for a slow machine but still fails if Send or Poll waits for the answer.
    server.SetDelaySeconds(0.5);
    Exchange x = SendAndWait(w, Get(server.Url("/slow")), 5);
    ASSERT_TRUE(x.response);
    EXPECT_TRUE(x.response->ok());
    // Half a second of answer time at about 5 ms a frame: many frames ran meanwhile.
    EXPECT_GT(x.framesInFlight, 10);
}

TEST(HttpClient, ATimedOutRequestIsANetworkErrorAndFramesRanMeanwhile) {
    ServicesWorld w;
    LocalServer server;
    server.SetDelaySeconds(30);
    HttpRequest r = Get(server.Url("/stuck"));
    // The timeout of 0.3 s is far below the server's delay of 30 s, so the client has to end the
    // request itself, after about 60 frames of 5 ms.
    r.timeoutSeconds = 0.3;
    Exchange x = SendAndWait(w, r, 5);
    ASSERT_TRUE(x.response);
    EXPECT_TRUE(x.response->networkError);
    EXPECT_EQ(x.response->code, 0);
    EXPECT_GT(x.framesInFlight, 10);
    // Wakes the handler, which would otherwise go on waiting for the rest of its 30 s and hold up
    // the server's thread.
    server.Release();
}

TEST(HttpClient, ACancelledRequestNeverCallsBack) {
    ServicesWorld w;
    LocalServer server;
    server.SetDelaySeconds(0.2);
    bool called = false;
    auto id = w.net().http().Send(Get(server.Url("/c")), [&](const HttpResponse&) { called = true; });
    // Three frames of 2 ms are about 6 ms, well inside the 200 ms delay, so the request is under
    // way and unanswered when it is cancelled.
    w.Tick(3, 2);
    w.net().http().Cancel(id);
    EXPECT_EQ(w.net().http().inFlight(), 0);
    // About 500 ms pass here, more than the server's delay, so a late answer would have had time
    // to reach the callback.
    w.Tick(100, 5);
    EXPECT_FALSE(called);
}

namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
bool WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) return false;
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The certificate is valid from an hour ago to an hour ahead, so the client cannot be refusing
    // it over its dates.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Using the subject as the issuer and signing with the certificate's own key is what makes it
    // self-signed: no known authority vouches for it. The signature covers the fields set before
    // it, so X509_sign has to come last.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    bool ok = false;
    if (FILE* f = std::fopen(certPath.c_str(), "wb")) {
        ok = PEM_write_X509(f, cert) == 1;
        std::fclose(f);
    }
    if (FILE* f = std::fopen(keyPath.c_str(), "wb")) {
        ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        std::fclose(f);
    }
    // X509_set_pubkey took its own reference to the key, so the certificate and the key are each
    // released here.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace

TEST(HttpClient, AnHttpsServerWithAnUntrustedCertificateIsRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("stepback-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_TRUE(WriteSelfSignedCertificate(cert, key));
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    int hits = 0;
    server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("secret", "text/plain");
    });
    // The port is bound before the thread starts, so its number is known and the client cannot
    // connect too early.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });

    ServicesWorld w;
    Exchange x = SendAndWait(w, Get("https://127.0.0.1:" + std::to_string(port) + "/", 100));
    // The server is stopped and its thread joined before the first fatal check. An ASSERT that
    // returned earlier would destroy a joinable std::thread, which ends the whole program. The
    // join also makes it right to read hits, which the server's thread writes.
    server.stop();
    t.join();
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(x.response);
    EXPECT_TRUE(x.response->networkError) << "the peer's certificate must be verified";
    // The name matches and the dates are valid, so the refusal comes from the missing trust. It
    // has to happen during the TLS handshake, before any request is sent, hence no hits.
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(x.response->body.empty());
}

TEST(NetSystem, DelayedCallsCountRealTimeAndNeverRunInTheirOwnFrame) {
    ServicesWorld w;
    std::vector<std::uint64_t> ranAt;
    w.world.time.timeScale = 0.f;  // a stopped game clock does not hold them back
    const std::uint64_t start = w.world.time.frameCount;
    w.net().CallAfter(0.0, [&] {
        ranAt.push_back(w.world.time.frameCount);
        // Made inside a frame: it waits for the next one.
        w.net().CallAfter(0.0, [&] { ranAt.push_back(w.world.time.frameCount); });
    });
    w.net().CallAfter(1.0, [&] { ranAt.push_back(w.world.time.frameCount); });
    // This call would be due after about 30 frames, well within the 70 that run, so a cancel
    // without effect would add 999 and make four entries.
    auto cancelled = w.net().CallAfter(0.5, [&] { ranAt.push_back(999); });
    w.net().CancelCall(cancelled);
    w.Tick(70);
    ASSERT_EQ(ranAt.size(), 3u);
    // The frame counter still has its starting value while the first frame runs. The call made
    // inside that frame also has a delay of 0, but must wait for start + 1; otherwise a call that
    // renews itself could keep one frame going for ever.
    EXPECT_EQ(ranAt[0], start) << "the next frame";
    EXPECT_EQ(ranAt[1], start + 1);
    // 1 s of 1/60 s frames: due in the 60th frame (rounding may move it by one).
    EXPECT_GE(ranAt[2], start + 58);
    // The 60th frame has the number start + 59, as the first one is start itself. The range from
    // start + 58 to start + 61 absorbs the rounding of 60 added steps of 1/60 s.
    EXPECT_LE(ranAt[2], start + 61);
}
