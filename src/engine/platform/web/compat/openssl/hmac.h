// HMAC over the web build's own digests (see evp.h beside this file).
#pragma once
#include <cstddef>

#include <openssl/evp.h>

// HMAC of `data` with `key` into `md` (`*mdLength` set); returns `md`, or null on a bad argument.
unsigned char* HMAC(const EVP_MD* type, const void* key, int keyLength, const unsigned char* data,
                    std::size_t dataLength, unsigned char* md, unsigned int* mdLength);
