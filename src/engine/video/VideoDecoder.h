#pragma once
// Reads the first video stream of a file frame by frame into a texture (libavformat,
// libavcodec, libswscale). Sound, if the file has any, is ignored.
#include <memory>
#include <string>

namespace engine {

class Texture;

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // The clip files this decoder reads: ".mp4" (MPEG-4) on the desktop, ".webm" in the browser.
    static const char* FileExtension();

    // False with `error` naming the file and the reason. A clip larger than 2048 pixels on a
    // side, with more than 7200 frames or a file over 64 MB is refused.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool isOpen() const;

    int width() const;
    int height() const;
    double frameRate() const;  // frames per second as the file states it (25 when it does not)

    // Decodes the next frame into `out` (resized to the video's size, rows bottom to top) and
    // sets `seconds` to its presentation time. False at the end of the stream or on an error.
    bool NextFrame(Texture& out, double& seconds);
    // Back to the first frame.
    bool Rewind();
    // Frames in the stream, counted from its packets without decoding; leaves the decoder on the
    // first frame. 0 when the stream cannot be read.
    int CountFrames();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
