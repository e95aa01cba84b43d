#pragma once
// Writes RGBA frames (top row first) into an MPEG-4 video file through libavformat/libavcodec.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClipEncoder {
public:
    ClipEncoder();
    ~ClipEncoder();
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    // Even width and height; false with `error` set when the file or the encoder cannot be made.
    bool Open(const std::string& path, int width, int height, int fps, std::string& error);
    bool AddFrame(const std::vector<std::uint8_t>& rgba, std::string& error);
    // Flushes the encoder, writes the file's trailer and only then puts the file at its path
    // (written as `path`.part until here; an encoder dropped before Close leaves `path` as it was).
    bool Close(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
