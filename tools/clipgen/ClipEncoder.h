#pragma once
// Writes RGBA frames (top row first) into a video file through libavformat/libavcodec: MPEG-4
// for the desktop game, or WebM (VP8, libvpx) for the web page, whose browsers play that.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ClipEncoder {
public:
    enum class Format { Mpeg4, WebM };

    ClipEncoder();
    ~ClipEncoder();
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    // Even width and height; false with `error` set when the file or the encoder cannot be made.
    bool Open(const std::string& path, int width, int height, int fps, std::string& error,
              Format format = Format::Mpeg4);
    bool AddFrame(const std::vector<std::uint8_t>& rgba, std::string& error);
    // Flushes the encoder, writes the file's trailer and only then puts the file at its path
    // (written as `path`.part until here; an encoder dropped before Close leaves `path` as it was).
    bool Close(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
