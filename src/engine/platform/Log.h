#pragma once
// Engine log: levelled lines to stderr and, once opened, to a log file in the data directory.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void Write(Level level, std::string_view message);
inline void Debug(std::string_view m) { Write(Level::Debug, m); }
inline void Info(std::string_view m) { Write(Level::Info, m); }
inline void Warning(std::string_view m) { Write(Level::Warning, m); }
inline void Error(std::string_view m) { Write(Level::Error, m); }

void SetMinLevel(Level level);           // lines below it are dropped everywhere
void SetStderr(bool enabled);            // headless tests turn stderr off
bool OpenFile(const std::string& path);  // appends; false if it cannot be opened
void CloseFile();
const char* LevelName(Level level);

// Text from outside (a name, a key) made fit for one log line: control characters become
// '?', and a text longer than `max` bytes keeps its start and says how long it was
// ("promo_aaaa... (100000 characters)").
std::string Clip(std::string_view text, std::size_t max = 80);

// Collects every line written while it lives (tests read what was logged).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    struct Line { Level level; std::string text; };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(Level level, std::string_view fragment) const;
private:
    friend void Write(Level, std::string_view);
    std::vector<Line> lines_;
    Capture* previous_ = nullptr;
};

}  // namespace engine::log
