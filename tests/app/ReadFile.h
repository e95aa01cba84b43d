#pragma once
// The whole of a file the run under test left behind ("" when it is missing).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An empty folder for one test's runs under the build's run folder (TEST_WORK_DIR).
#ifdef TEST_WORK_DIR
inline std::filesystem::path FreshDir(const std::string& name) {
    std::filesystem::path work = std::filesystem::path(TEST_WORK_DIR) / name;
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    return work;
}
#endif

// How often `fragment` stands in `text`.
inline int Count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}
