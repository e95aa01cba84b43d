// The web build has no libcrypto: the three digests the game takes from it (the device
// identifier's HMAC-SHA-256, the user id's MD5, random bytes) come from our own small code in
// engine/platform/Digest_web.cpp, under the same names, so the shared sources build unchanged.
#pragma once
#include <cstddef>

#define EVP_MAX_MD_SIZE 64

struct StepbackDigestKind;
typedef StepbackDigestKind EVP_MD;

const EVP_MD* EVP_sha256();
const EVP_MD* EVP_md5();

// Digest of `data` into `md` (`*size` set to its length). `engine` must be null. 1 on success.
int EVP_Digest(const void* data, std::size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
               const void* engine);
