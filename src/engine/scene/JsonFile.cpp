/*
 * Turns JSON text into a Json value and every failure into a one-line message that starts with the
 * file name. Read checks what the path points at, loads the bytes and hands them to Parse, so both
 * report syntax errors alike. KindOf supplies the words callers use to say what they found instead
 * of what they expected.
 */
#include "engine/scene/JsonFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

bool JsonFile::Parse(const std::string& text, const std::string& fileName, Json& out, std::string& error) {
    try {
        out = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
        return true;
    } catch (const Json::parse_error& e) {
        // nlohmann writes "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
        std::string what = e.what();
        int line = 0, column = 0;
        std::size_t at = what.find("at line ");
        std::string detail = what;
        if (at != std::string::npos &&
            std::sscanf(what.c_str() + at, "at line %d, column %d", &line, &column) == 2) {
            std::size_t colon = what.find(": ", at);
            if (colon != std::string::npos) detail = what.substr(colon + 2);
            error = fileName + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                    ": " + detail;
        } else {
            // Without a line and column in the text, the byte offset locates the fault and the
            // whole exception text is kept.
            error = fileName + ": byte " + std::to_string(e.byte) + ": " + detail;
        }
    } catch (const std::exception& e) {
        error = fileName + ": " + e.what();
    }
    // Both catches end here. A throwing parse never reaches its assignment, so without this reset
    // `out` would still hold the caller's earlier value.
    out = Json();
    return false;
}

bool JsonFile::Read(const std::string& path, Json& out, std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw; a missing path arrives below as a status that does
    // not exist.
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status)) {
        error = path + ": cannot open (a folder, not a file)";
        return false;
    }
    if (!std::filesystem::exists(status)) {
        error = path + ": cannot open (no such file)";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": cannot open (not a regular file)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = path + ": cannot read";
        return false;
    }
    return Parse(text, path, out, error);
}

const char* JsonFile::KindOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a text";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::null: return "null";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "a value";
    }
}

}  // namespace engine
