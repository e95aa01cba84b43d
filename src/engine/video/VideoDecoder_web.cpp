// The web build has no libav: its promotional clips are meant for the browser's own video
// element, which is not wired up yet. Every clip is refused when it opens, so the video player
// shows nothing and the promotion button still opens the store link.
#include "engine/video/VideoDecoder.h"

namespace engine {

struct VideoDecoder::Impl {};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, std::string& error) {
    error = path + ": clips are not played in the web build";
    return false;
}

void VideoDecoder::Close() {}
bool VideoDecoder::isOpen() const { return false; }
int VideoDecoder::width() const { return 0; }
int VideoDecoder::height() const { return 0; }
double VideoDecoder::frameRate() const { return 25.0; }
bool VideoDecoder::NextFrame(Texture&, double&) { return false; }
bool VideoDecoder::Rewind() { return false; }
int VideoDecoder::CountFrames() { return 0; }

}  // namespace engine
