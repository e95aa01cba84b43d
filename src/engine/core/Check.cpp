#include "engine/core/Check.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void CheckFailed(const char* invariant, const char* file, int line) noexcept {
    // Straight to stderr: the log may be buffered, and the program ends here.
    std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", invariant, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
