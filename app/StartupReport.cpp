/*
 * Collects frame times while the game runs and prints them at the end, together with memory
 * figures read from the kernel and the allocator. The constructor fixes the zero point,
 * FramePresented stores times in seconds since then, and Print adds the time before main to get
 * figures from process start. A negative time or frame number means the event has not happened,
 * and Print words its lines accordingly.
 */
#include "StartupReport.h"

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/StartupTimings.h"

namespace app {
namespace {

// Finds a field such as "VmRSS:   51200 kB" and returns 51200. The colon in the key stops a longer
// field name from matching, and a missing field or unreadable file gives 0.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

// Resident kilobytes per mapping name (a file, "[heap]", "[anon]", ...), largest first.
std::vector<std::pair<std::string, long>> ResidentByMapping() {
    std::ifstream in("/proc/self/smaps");
    std::map<std::string, long> kb;
    std::string line, name = "[anon]";
    while (std::getline(in, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            // An Rss line belongs to the mapping header read last. A library is usually mapped in
            // several pieces, so the sizes are added up under its name.
            kb[name] += std::strtol(line.c_str() + 4, nullptr, 10);
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            // A header line starts with an address range like 7f12a000-7f12b000; an address has at
            // most 16 hex digits, so the dash is at index 16 or before. The dash test keeps out
            // attribute lines such as "Anonymous:", which also start with a hex digit.
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, path;
            fields >> range >> perms >> offset >> dev >> inode;
            // Taking the rest of the line keeps a path with spaces whole. If there is no path, the
            // erase empties the string and the mapping counts as "[anon]".
            std::getline(fields, path);
            path.erase(0, path.find_first_not_of(' '));
            if (path.empty()) path = "[anon]";
            const std::size_t slash = path.rfind('/');
            // Keeps the last path component, so files of the same name in different directories
            // share one total.
            name = slash == std::string::npos ? path : path.substr(slash + 1);
        }
    }
    std::vector<std::pair<std::string, long>> out(kb.begin(), kb.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

double Ms(double seconds) { return seconds * 1000.0; }

}  // namespace

StartupReport::StartupReport() : mainStart_(Clock::now()), beforeMain_(engine::timings::SinceProcessStart()) {}

void StartupReport::FramePresented(std::int64_t frame, bool playerCanAct) {
    const double t = std::chrono::duration<double>(Clock::now() - mainStart_).count();
    if (firstFrame_ < 0) {
        firstFrame_ = t;
        // Sampled now because the figure at the first frame cannot be recovered when the report is
        // printed.
        firstFrameRssKb_ = StatusKb("VmRSS");
    } else if (t - lastFrame_ > longestGap_) {
        // Frames at 0.500, 0.516 and 0.716 s give a longest gap of 0.2 s, credited to the third.
        // This needs the previous frame's time, so lastFrame_ is updated afterwards.
        longestGap_ = t - lastFrame_;
        longestGapFrame_ = frame;
    }
    lastFrame_ = t;
    if (playerCanAct && firstPlay_ < 0) {
        firstPlay_ = t;
        firstPlayFrame_ = frame;
    }
}

void StartupReport::Print(std::FILE* out) const {
    // A negative start time would shorten the sums below, so it counts as zero.
    const double pre = std::max(0.0, beforeMain_);
    std::fprintf(out, "timings: process start -> main            %7.1f ms (kernel clock, 10 ms steps)\n", Ms(pre));
    if (firstFrame_ >= 0)
        std::fprintf(out, "timings: process start -> first frame     %7.1f ms\n", Ms(pre + firstFrame_));
    else
        std::fprintf(out, "timings: no frame was presented\n");
    if (firstPlay_ >= 0)
        std::fprintf(out, "timings: process start -> player can act  %7.1f ms (frame %lld; includes the stage's 0.5 s ready wait and the camera intro)\n",
                     Ms(pre + firstPlay_), (long long)firstPlayFrame_);
    else
        std::fprintf(out, "timings: the player could not act yet when the run ended\n");
    // Stays -1 until a second frame has been presented, and then there is no gap to print.
    if (longestGapFrame_ >= 0)
        std::fprintf(out, "timings: longest frame after the first     %7.1f ms (frame %lld)\n", Ms(longestGap_),
                     (long long)longestGapFrame_);
    double timed = 0;
    for (const auto& p : engine::timings::Phases()) {
        std::fprintf(out, "timings:   %-28s %7.1f ms (%d)\n", p.name, Ms(p.seconds), p.count);
        // Summed to find the unexplained rest: a first frame at 900 ms with 700 ms of phases
        // leaves 200 ms. The clamp below prints 0 when the phases add up to more than that.
        timed += p.seconds;
    }
    if (firstFrame_ >= 0)
        std::fprintf(out, "timings:   %-28s %7.1f ms (main to first frame, not in a phase above)\n", "everything else",
                     Ms(std::max(0.0, firstFrame_ - timed)));

    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(out, "memory: resident %ld MB at the first frame, %ld MB now, peak %ld MB\n", firstFrameRssKb_ / 1024,
                 StatusKb("VmRSS") / 1024, StatusKb("VmHWM") / 1024);
    // uordblks covers blocks in use inside the heap arenas and hblkhd the large blocks mapped
    // separately, so both are needed for the total.
    std::fprintf(out, "memory:   malloc in use %.1f MB (ours and the libraries', the GL driver's included)\n",
                 double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0));
    for (const auto& [kind, bytes] : engine::timings::Bytes())
        std::fprintf(out, "memory:   %-28s %7.1f MB\n", kind, double(bytes) / (1024.0 * 1024.0));
    std::fprintf(out, "memory: largest resident mappings:\n");
    int shown = 0;
    for (const auto& [name, kb] : ResidentByMapping()) {
        // Stops after the ten largest, as the list comes sorted by size.
        if (shown++ == 10) break;
        std::fprintf(out, "memory:   %-40s %7.1f MB\n", name.c_str(), double(kb) / 1024.0);
    }
}

}  // namespace app
