// The web build's digests: SHA-256 (FIPS 180-4), MD5 (RFC 1321), HMAC (RFC 2104) and random
// bytes, behind the names the shared sources call (web/compat/openssl/). Written here because the
// game needs only these three, and a whole crypto library would be the dearest part of the web
// build's libraries.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// EVP_MD pointers refer to objects of this type. The address tells which algorithm is meant; the
// length only sizes the output.
struct StepbackDigestKind {
    unsigned length;  // bytes of the digest
};

namespace {

constexpr StepbackDigestKind kSha256{32}, kMd5{16};
constexpr std::size_t kBlock = 64;  // both work on 64-byte blocks

// n must be 1 to 31: at 0 the other shift would be by 32, which is undefined for a 32-bit value.
// The rotations used here run from 2 to 25.
inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The padded message: the bytes, 0x80, zeros, the bit length in 8 bytes (big or little endian).
std::vector<std::uint8_t> Padded(const std::uint8_t* data, std::size_t n, bool bigEndianLength) {
    std::vector<std::uint8_t> m(data, data + n);
    // The 0x80 byte is added even when the message fills its block. 3 bytes grow to 4, then 56
    // with zeros, then 64 with the length; 56 bytes no longer leave room for the length and grow
    // to 128.
    m.push_back(0x80);
    while (m.size() % kBlock != kBlock - 8) m.push_back(0);
    const std::uint64_t bits = std::uint64_t(n) * 8;
    // For 3 bytes the length is 24 bits: big endian puts 24 in the last of the eight bytes, little
    // endian in the first.
    for (int i = 0; i < 8; ++i) m.push_back(std::uint8_t(bits >> (bigEndianLength ? 56 - 8 * i : 8 * i)));
    return m;
}

// Folds the padded message into eight state words, one 64-byte block after another; each block
// starts from the state the previous one left.
void Sha256(const std::uint8_t* data, std::size_t n, std::uint8_t out[32]) {
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const std::vector<std::uint8_t> m = Padded(data, n, true);
    for (std::size_t at = 0; at < m.size(); at += kBlock) {
        std::uint32_t w[64];
        // Words are assembled from bytes, most significant first, so the host's byte order does
        // not matter: "abc" and its 0x80 give 0x61626380.
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(m[at + 4 * i]) << 24 | std::uint32_t(m[at + 4 * i + 1]) << 16 |
                   std::uint32_t(m[at + 4 * i + 2]) << 8 | m[at + 4 * i + 3];
        // Each new word draws on those 2, 7, 15 and 16 places back, so the loop must run upwards.
        // Sums wrap modulo 2^32, as the algorithm requires.
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // The rounds work on copies because h is still needed for the addition after them.
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // Runs from the last variable to the first so that each takes its neighbour's old
            // value; e has to read d before d is overwritten. t1 and t2 were taken from the old
            // values above.
            hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = std::uint8_t(h[i] >> (24 - 8 * j));
}

// Same block chaining as Sha256, but with four state words, little-endian byte order, and the 16
// message words reused in a different order in each group of 16 steps.
void Md5(const std::uint8_t* data, std::size_t n, std::uint8_t out[16]) {
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    static const std::uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const std::vector<std::uint8_t> m = Padded(data, n, false);
    for (std::size_t at = 0; at < m.size(); at += kBlock) {
        // Least significant byte first here: "abc" and its 0x80 give 0x80636261.
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(m[at + 4 * i]) | std::uint32_t(m[at + 4 * i + 1]) << 8 |
                   std::uint32_t(m[at + 4 * i + 2]) << 16 | std::uint32_t(m[at + 4 * i + 3]) << 24;
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            // f is the mixing function of the step and g the message word it takes. The second
            // group starts at (5 * 16 + 1) % 16 = 1 and goes on with 6, the third starts at 5, the
            // fourth at 0; each group uses every word once.
            if (i < 16) f = (b & c) | (~b & d), g = i;
            else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
            else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
            else f = c ^ (b | ~d), g = (7 * i) % 16;
            // The old d is kept because it becomes a, which is assigned last: the line for b still
            // needs the old a. f was computed before the variables move.
            const std::uint32_t t = d;
            d = c, c = b;
            b = b + Rotl(a + f + k[i] + w[g], r[i]);
            a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = std::uint8_t(h[i] >> (8 * j));
}

// Whatever is not kSha256 is treated as MD5, so callers check the type first. out must have room
// for type->length bytes.
void Digest(const EVP_MD* type, const std::uint8_t* data, std::size_t n, std::uint8_t* out) {
    if (type == &kSha256) Sha256(data, n, out);
    else Md5(data, n, out);
}

}  // namespace

const EVP_MD* EVP_sha256() { return &kSha256; }
const EVP_MD* EVP_md5() { return &kMd5; }

int EVP_Digest(const void* data, std::size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               const void* engine) {
    // Only the two kinds above are accepted, and no engine. Null data is allowed when count is 0,
    // which gives the digest of the empty message.
    if ((type != &kSha256 && type != &kMd5) || engine || !md || (!data && count)) return 0;
    Digest(type, static_cast<const std::uint8_t*>(data), count, md);
    if (size) *size = type->length;
    return 1;
}

// Hashes the message behind the key mixed with 0x36, then hashes that digest behind the key mixed
// with 0x5c. Returns md, or nullptr on arguments it refuses; the caller must supply md.
unsigned char* HMAC(const EVP_MD* type, const void* key, int keyLength, const unsigned char* data,
                    std::size_t dataLength, unsigned char* md, unsigned int* mdLength) {
    if ((type != &kSha256 && type != &kMd5) || keyLength < 0 || !md || (!key && keyLength) || (!data && dataLength))
        return nullptr;
    // Zero-filled, so a shorter key is padded to a whole block. A 64-byte key is used as it is; a
    // 65-byte one is replaced by its digest, with zeros after it.
    std::uint8_t k[kBlock] = {};
    if (std::size_t(keyLength) > kBlock) Digest(type, static_cast<const std::uint8_t*>(key), std::size_t(keyLength), k);
    else if (keyLength > 0) std::memcpy(k, key, std::size_t(keyLength));
    std::vector<std::uint8_t> inner(kBlock + dataLength);
    for (std::size_t i = 0; i < kBlock; ++i) inner[i] = k[i] ^ 0x36;
    if (dataLength) std::memcpy(inner.data() + kBlock, data, dataLength);
    // Sized for the longer digest. MD5 fills 16 bytes, so the copy and the final hash go by
    // type->length: 64 + 16 = 80 bytes for MD5, 96 for SHA-256.
    std::uint8_t innerDigest[32];
    Digest(type, inner.data(), inner.size(), innerDigest);
    std::uint8_t outer[kBlock + 32];
    for (std::size_t i = 0; i < kBlock; ++i) outer[i] = k[i] ^ 0x5c;
    std::memcpy(outer + kBlock, innerDigest, type->length);
    Digest(type, outer, kBlock + type->length, md);
    if (mdLength) *mdLength = type->length;
    return md;
}

// Returns 1 on success, also for num 0. 600 bytes are fetched as 256, 256 and 88; if a later call
// fails the result is 0 although the start of buf is already written, so callers must check it
// before using buf.
int RAND_bytes(unsigned char* buf, int num) {
    if (num < 0 || (!buf && num)) return 0;
    // getentropy hands out at most 256 bytes a call (the browser's crypto.getRandomValues).
    for (int at = 0; at < num; at += 256)
        if (getentropy(buf + at, std::size_t(std::min(256, num - at))) != 0) return 0;
    return 1;
}
