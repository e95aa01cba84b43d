/*
 * Passes each log line to as many as three places: the innermost live Capture, stderr and an
 * opened file. One mutex guards the level, the stderr flag, the file handle and the capture
 * pointer, so settings can change while other threads write. Captures form a stack through
 * previous_, so they must be destroyed in the reverse order of their creation.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {
std::mutex g_mutex;
Level g_minLevel = Level::Info;
bool g_stderr = true;
std::FILE* g_file = nullptr;
Capture* g_capture = nullptr;
}  // namespace

const char* LevelName(Level level) {
    switch (level) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

void Write(Level level, std::string_view message) {
    std::lock_guard lock(g_mutex);
    // Comes before the level test, so a Capture also receives lines that stderr and the file drop.
    if (g_capture) g_capture->lines_.push_back({level, std::string(message)});
    if (level < g_minLevel) return;
    if (g_stderr)
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
    if (g_file) {
        std::fprintf(g_file, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
        // Flushed line by line, so lines already written survive a crash of the process.
        std::fflush(g_file);
    }
}

std::string Clip(std::string_view text, std::size_t max) {
    std::size_t cut = text.size();
    if (cut > max) {
        // With max 4, "abcé" (5 bytes) would be cut inside "é"; stepping back gives "abc... (5
        // characters)". The count is in bytes.
        cut = max;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string out(text.substr(0, cut));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    if (cut < text.size()) out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

void SetMinLevel(Level level) { std::lock_guard lock(g_mutex); g_minLevel = level; }
void SetStderr(bool enabled) { std::lock_guard lock(g_mutex); g_stderr = enabled; }

bool OpenFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    // If this fails, the previous file is closed already and file logging stops.
    g_file = std::fopen(path.c_str(), "a");
    return g_file != nullptr;
}

void CloseFile() {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

Capture::Capture() {
    std::lock_guard lock(g_mutex);
    // While a nested Capture lives, the outer one receives nothing.
    previous_ = g_capture;
    g_capture = this;
}
Capture::~Capture() {
    std::lock_guard lock(g_mutex);
    g_capture = previous_;
}
bool Capture::Contains(std::string_view fragment) const {
    for (auto& l : lines_) if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
bool Capture::Contains(Level level, std::string_view fragment) const {
    for (auto& l : lines_) if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine::log
