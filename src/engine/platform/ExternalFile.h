#pragma once
// Files that come from outside the game's own assets: the player's settings, a remote answer
// and its cache, pointer scripts given on the command line. They are read only when they are
// regular files of a bounded size, and their JSON only when it nests shallowly, so that no
// such file can block the main thread (a pipe), fill the memory (/dev/zero, a huge file) or
// exhaust the stack of a recursive walk (thousands of nested lists).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::platform {

// Deep enough for any document the game reads (its settings nest two or three levels).
constexpr std::size_t kMaxJsonDepth = 64;

enum class ReadStatus {
    Ok,
    Missing,  // no such file
    Refused,  // a folder, a device, a pipe or a socket, or longer than the cap
    Failed,   // it exists but cannot be opened or read
};

// Reads a regular file of at most `maxBytes` into `text`. Anything else is refused without
// waiting on it (a pipe with no writer, a device that never ends). On failure `error` is
// "<path>: <what is wrong>" in one line, e.g. "cannot open (a folder, not a file)" or
// "is 200 MB, more than the 1 MB allowed".
ReadStatus ReadExternalFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);

// The deepest nesting of objects and lists in JSON text, strings and comments (// and /* */)
// skipped. The scan stops as soon as the depth passes `stopAbove`, so a hostile text costs
// at most one pass.
std::size_t JsonNestingDepth(std::string_view text, std::size_t stopAbove = kMaxJsonDepth);

// True when `text` nests at most `limit` levels; otherwise false with `error` set to
// "<name>: nests deeper than <limit> levels of objects and lists".
bool CheckJsonNesting(std::string_view text, const std::string& name, std::string& error,
                      std::size_t limit = kMaxJsonDepth);

// "64 KB", "1 MB", "1500 bytes": sizes in messages.
std::string ByteSizeText(std::size_t bytes);

}  // namespace engine::platform
