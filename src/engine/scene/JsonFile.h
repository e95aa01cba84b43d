#pragma once
// Reading hand-written JSON files with messages that point at the broken spot.
#include <string>

#include "engine/core/TypeRegistry.h"

namespace engine {

class JsonFile {
public:
    // Parses `text`; on failure `error` is "<fileName>: line L, column C: <what is wrong>".
    // Comments (// and /* */) are allowed: level files are written by hand.
    static bool Parse(const std::string& text, const std::string& fileName, Json& out, std::string& error);
    // Reads and parses a file; "<path>: cannot open" when it cannot be read.
    static bool Read(const std::string& path, Json& out, std::string& error);
    // "an object", "a list", "a text", ... for messages about values of the wrong kind.
    static const char* KindOf(const Json& j);
};

}  // namespace engine
