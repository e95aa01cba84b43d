/*
 * Loads a size-limited regular file into memory and measures how deeply JSON text nests, turning
 * each problem into a one-line message. The reader opens the path first and then inspects the open
 * descriptor, so the type and size checks apply to the very file the bytes come from. The nesting
 * check is a separate pass over text already in memory, meant to run after a successful read and
 * before a recursive walk. Nothing is kept between calls.
 */
#include "engine/platform/ExternalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine::platform {

namespace {

// Closes the descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string Errno(int e) { return std::strerror(e); }

}  // namespace

std::string ByteSizeText(std::size_t bytes) {
    constexpr std::size_t kKb = 1024, kMb = 1024 * 1024;
    // Exact multiples keep their unit; from 10 MB up, other sizes are rounded down to whole MB. So
    // 1.5 MB gives "1536 KB" and 10.5 MB gives "10 MB".
    if (bytes >= kMb && bytes % kMb == 0) return std::to_string(bytes / kMb) + " MB";
    if (bytes >= 10 * kMb) return std::to_string(bytes / kMb) + " MB";
    if (bytes >= kKb && bytes % kKb == 0) return std::to_string(bytes / kKb) + " KB";
    return std::to_string(bytes) + " bytes";
}

ReadStatus ReadExternalFile(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    // Non-blocking: opening a pipe for reading must not wait for a writer.
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f.fd < 0) {
        // Saved at once, because building the message may change errno.
        const int e = errno;
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
        if (e == ENOENT || e == ENOTDIR) {
            error = path + ": cannot open (no such file)";
            return ReadStatus::Missing;
        }
        if (e == EISDIR) {
            error = path + ": cannot open (a folder, not a file)";
            return ReadStatus::Refused;
        }
        error = path + ": cannot open (" + Errno(e) + ")";
        return ReadStatus::Failed;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        error = path + ": cannot open (" + Errno(errno) + ")";
        return ReadStatus::Failed;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": cannot open (a folder, not a file)";
        return ReadStatus::Refused;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": cannot open (not a regular file but a device, pipe or socket)";
        return ReadStatus::Refused;
    }
    // Checked before the buffer is sized, so a huge file costs no memory.
    if (std::uint64_t(st.st_size) > maxBytes) {
        error = path + ": is " + ByteSizeText(std::size_t(st.st_size)) + ", more than the " + ByteSizeText(maxBytes) +
                " allowed";
        return ReadStatus::Refused;
    }
    // The file may grow while it is read: never more than one byte past the cap.
    text.resize(std::size_t(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // The spare byte leaves room for the read that returns 0 at the end of the file. A full
        // buffer therefore means the file grew: with a cap of 10000 and a first size of 100, the
        // buffer goes 101, 4298, 10001, and filling the last proves the file too long.
        if (got == text.size()) {
            if (got > maxBytes) break;
            text.resize(std::min(maxBytes + 1, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(f.fd, text.data() + got, text.size() - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            text.clear();
            error = path + ": cannot read (" + Errno(e) + ")";
            return ReadStatus::Failed;
        }
        got += std::size_t(n);
    }
    if (got > maxBytes) {
        text.clear();
        error = path + ": is more than the " + ByteSizeText(maxBytes) + " allowed";
        return ReadStatus::Refused;
    }
    // Cuts the unused tail, also when the file shrank after its size was taken.
    text.resize(got);
    return ReadStatus::Ok;
}

std::size_t JsonNestingDepth(std::string_view text, std::size_t stopAbove) {
    std::size_t depth = 0, deepest = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            // To the closing quote; a backslash takes the next character with it.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            // Where the parser ends a line comment: a line feed, a carriage return or a NUL byte.
            while (i < n && text[i] != '\n' && text[i] != '\r' && text[i] != '\0') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            // Only a new maximum can pass the limit: "[[],[]]" reaches 2 twice but is compared
            // once at that depth.
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer without an opener is ignored, since the unsigned depth would wrap around at
            // zero.
            --depth;
        }
    }
    return deepest;
}

bool CheckJsonNesting(std::string_view text, const std::string& name, std::string& error, std::size_t limit) {
    // A result of limit + 1 may be a cut-off scan, so the message names the limit and not the
    // depth.
    if (JsonNestingDepth(text, limit) <= limit) return true;
    error = name + ": nests deeper than " + std::to_string(limit) + " levels of objects and lists";
    return false;
}

}  // namespace engine::platform
