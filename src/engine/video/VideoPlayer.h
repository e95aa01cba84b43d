#pragma once
// Plays a video clip into a texture of its own, shown on a raw image. Frames advance with real
// time (unscaled), so a paused game clock does not freeze a playing clip.
//
// The clip's frame number follows from the world's frame times alone (its length and rate are
// read from the file's header); the decoder is opened and pixels are decoded only for a picture
// that is drawn on screen, so headless runs and a hidden or off-screen tile load no video library
// and decode nothing. While the picture shows, a worker thread decodes a few frames ahead; when the frame
// due is drawn, the main thread takes it from the worker (waiting for it if need be), so frame N
// of a fixed-step run shows the same clip frame on any machine.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

class RawImage;
class VideoDecoder;
struct VideoClip;

class VideoPlayer : public Component, private TextureSource {
public:
    static void Reflect(TypeBuilder<VideoPlayer>& t);

    VideoPlayer();
    ~VideoPlayer() override;

    RawImage* target = nullptr;  // shows the frames; may be empty
    bool isLooping = true;
    bool playOnAwake = false;

    VideoClip* clip() const { return clip_; }
    // A new clip stops the one playing.
    void SetClip(VideoClip* clip);
    // Starts (or resumes) the clip from where it stopped: the beginning after Stop. The first
    // frame is due at once.
    void Play();
    void Pause();
    // Stops and goes back to the beginning.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Frames shown since the last Play from the beginning (the first frame counts as 1; 1 again
    // when a looping clip starts over).
    int frame() const { return frame_; }
    // Frames of the clip; 0 while none is open.
    int frameCount() const { return frameCount_; }
    // Clip frames decoded into the texture so far (for tests and benchmarks: stays 0 while the
    // picture is not drawn).
    long long framesDecoded() const { return framesDecoded_; }
    const Texture& texture() const { return texture_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    class Worker;
    bool OpenClip();     // reads the clip's header: its length and frame clock
    bool OpenDecoder();  // the first time its picture is drawn
    // Moves the clock on by the frame's unscaled time and works out the due frame; false when a
    // clip that does not loop has reached its end and stopped (VideoPlayerClock.cpp, both builds).
    bool AdvanceClock();
    void PrepareForDraw() override;
    void StopWorker();

    VideoClip* clip_ = nullptr;
    std::unique_ptr<VideoDecoder> decoder_;  // the worker's while one runs
    std::unique_ptr<Worker> worker_;
    Texture texture_;
    bool playing_ = false;
    bool failed_ = false;  // this clip could not be opened: said once, not retried every frame
    double clock_ = 0.0;    // seconds played since the beginning, over every loop
    double period_ = 0.04;  // seconds per frame
    int frameCount_ = 0;
    long long due_ = -1;    // frames due since the beginning (frame number over every loop), -1: none
    long long shown_ = -1;  // which of them the texture holds
    long long framesDecoded_ = 0;
    int frame_ = 0;
};

}  // namespace engine
