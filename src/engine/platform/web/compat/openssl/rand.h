// Random bytes in the web build, from the browser's cryptographic generator (see evp.h beside
// this file).
#pragma once

// Fills `buf` with `num` random bytes; 1 on success, 0 when none could be had.
int RAND_bytes(unsigned char* buf, int num);
