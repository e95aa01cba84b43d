// The web build's own digests (src/engine/platform/Digest_web.cpp), built natively here without
// libcrypto: the device identifier and the user id must come out as the desktop's libcrypto makes
// them, block boundaries and long keys included.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Gives two lowercase digits per byte, high half first, so 0x90 becomes "90". An MD5 of 16 bytes
// yields 32 characters and a SHA-256 of 32 bytes yields 64, so comparing strings checks the
// digest's length too.
std::string Hex(const unsigned char* b, unsigned n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i) s += d[b[i] >> 4], s += d[b[i] & 15];
    return s;
}

std::string Digest(const EVP_MD* md, const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // A failed EXPECT does not stop the helper. If the call fails and leaves n at 0, Hex returns
    // an empty string, which matches no expected digest.
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), out, &n, md, nullptr), 1);
    return Hex(out, n);
}

std::string Hmac(const EVP_MD* md, const std::string& key, const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // HMAC reports success by returning the buffer it was given and failure by returning null, so
    // the result is compared with out rather than with 1.
    EXPECT_EQ(HMAC(md, key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   out, &n),
              out);
    return Hex(out, n);
}

TEST(WebDigest, Md5AndSha256MatchTheStandardsAcrossBlockBoundaries) {
    struct Case {
        std::string text;
        const char* md5;
        const char* sha256;
    };
    // Both hashes work in 64-byte blocks and append at least 9 bytes: one marker and an 8-byte
    // length. So 55 bytes just fill one block (55 + 9 = 64) while 56 need a second, and 119 and
    // 120 repeat that edge one block later. A million bytes are exactly 15625 blocks, leaving a
    // final block of padding alone, and their bit count of 8000000 takes three bytes of the length
    // field.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65",
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218",
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5",
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367",
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435",
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613",
         "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537",
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Each text has a different length, so the length names the case without printing a
        // million characters.
        SCOPED_TRACE(std::to_string(c.text.size()) + " bytes");
        EXPECT_EQ(Digest(EVP_md5(), c.text), c.md5);
        EXPECT_EQ(Digest(EVP_sha256(), c.text), c.sha256);
    }
}

TEST(WebDigest, HmacMatchesTheStandardForShortBlockLongAndEmptyKeys) {
    struct Case {
        std::string key, text;
        const char* sha256;
        const char* md5;
    };
    // HMAC pads a key of up to one 64-byte block with zeros, but first hashes a longer one down to
    // the digest's size. Keys of 64 and 65 bytes sit on either side of that switch.
    const Case cases[] = {
        {"key", "The quick brown fox jumps over the lazy dog",
         "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8", "80070713463e7749b90c2dc24911e275"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad",
         "74e6f7298a9c2d168935f58c001bad88"},
        {std::string(64, 'k'), "x", "f91c4c403625fb06910ef93999265bbd2d62baeaec6ff36455498cc124fe3e66",
         "f38420ee2e6c7cd5d9977bffba49d984"},
        {std::string(65, 'k'), "x", "75092ca3ee2b307470c227697b42b3e65376aa3bae98fb5a1f7b7536daa9588a",
         "35d6a3481580c58aab0efcc7f04c5e59"},
        // The device identifier's own form: a machine id as the key over the application's key.
        {"0123456789abcdef0123456789abcdef", "b7d3c1e0-5a94-4f62-9c8e-2f1a6d0e4b37/stepback",
         "98c4c4d83f88a7f3b3b97e7315d253b15aea8b84f511135a81ef1af64c4931a6", "d266108b7133ae6754588484f23892ce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key of " + std::to_string(c.key.size()) + " bytes");
        EXPECT_EQ(Hmac(EVP_sha256(), c.key, c.text), c.sha256);
        EXPECT_EQ(Hmac(EVP_md5(), c.key, c.text), c.md5);
    }
}

TEST(WebDigest, BadArgumentsAreRefusedAndRandomBytesFillTheBuffer) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // EVP_Digest signals refusal with 0 and HMAC with a null pointer. The cases are a missing
    // algorithm, null data with a length of 3, and negative counts, which can reach the calls
    // because those parameters are signed.
    EXPECT_EQ(EVP_Digest("abc", 3, out, &n, nullptr, nullptr), 0);
    EXPECT_EQ(EVP_Digest(nullptr, 3, out, &n, EVP_md5(), nullptr), 0);
    EXPECT_EQ(HMAC(EVP_sha256(), "k", -1, nullptr, 0, out, &n), nullptr);
    EXPECT_EQ(RAND_bytes(out, -1), 0);
    // More than one call of the generator's 256 bytes; two fills differ, and none is left zero.
    std::vector<unsigned char> a(700, 0), b(700, 0);
    // With 256 bytes per call, 700 bytes take two full pieces and a last one of 188. The checks
    // below read both buffers, so a failed fill ends the test here.
    ASSERT_EQ(RAND_bytes(a.data(), int(a.size())), 1);
    ASSERT_EQ(RAND_bytes(b.data(), int(b.size())), 1);
    EXPECT_NE(a, b);
    // Each position is rounded down to a multiple of 100 and the 100 bytes from there are
    // examined: 255 and 256 both give 200..299, across the first piece boundary, 511 gives
    // 500..599, across the second, and 699 gives 600..699, the buffer's end.
    for (std::size_t at : {0u, 255u, 256u, 511u, 699u}) {
        SCOPED_TRACE(at);
        std::set<unsigned char> seen(a.begin() + (at / 100) * 100, a.begin() + (at / 100) * 100 + 100);
        // About 83 different values are expected among 100 random bytes, so 30 leaves a wide
        // margin. If filling stopped after 512 bytes, the stretch from 500 would hold at most 13
        // values and the last one only zero.
        EXPECT_GT(seen.size(), 30u);  // a stretch of 100 random bytes holds many values
    }
}

}  // namespace
