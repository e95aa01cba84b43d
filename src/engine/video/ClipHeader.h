#pragma once
// What a clip's MP4 header says of its first video track (picture size, frames, frame rate),
// read without the video libraries: a player knows its clip's length and frame clock from it and
// opens a decoder only once its picture is drawn, so a headless process never loads libav.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct ClipHeader {
    int width = 0, height = 0;
    int frames = 0;
    double frameRate = 25.0;  // as the track's timing states it (25 when it does not)
};

// Caps on what a clip may ask of the game: a promotional clip is a few seconds of a small
// picture, and a huge one would take the frame rate and the memory of the screen it plays on.
// The decoder applies the same ones.
constexpr int kClipMaxSide = 2048;
constexpr std::int64_t kClipMaxFrames = 7200;  // two minutes at 60 frames a second
constexpr std::size_t kClipMaxFileBytes = 64 * 1024 * 1024;

// The header of the MP4 file at `path`; false with `error` ("<path>: <what is wrong>") when the
// file cannot be read, is no MP4 with a video track, or asks for more than the caps allow.
bool ReadClipHeader(const std::string& path, ClipHeader& out, std::string& error);
// The same from the file's bytes; `path` only names it in messages.
bool ParseClipHeader(std::string_view bytes, const std::string& path, ClipHeader& out, std::string& error);

}  // namespace engine
