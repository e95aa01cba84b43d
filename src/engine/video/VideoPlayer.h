#pragma once
// Plays a video clip into a texture of its own, shown on a raw image. Frames advance with real
// time (unscaled), so a paused game clock does not freeze a playing clip.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

class RawImage;
class VideoDecoder;
struct VideoClip;

class VideoPlayer : public Component {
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
    // frame is shown at once.
    void Play();
    void Pause();
    // Stops and goes back to the beginning.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Frames shown since the last Play from the beginning (the first frame counts as 1).
    int frame() const { return frame_; }
    const Texture& texture() const { return texture_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool OpenClip();
    bool ShowNextFrame();

    VideoClip* clip_ = nullptr;
    std::unique_ptr<VideoDecoder> decoder_;
    Texture texture_;
    bool playing_ = false;
    bool failed_ = false;  // this clip could not be opened: said once, not retried every frame
    double clock_ = 0.0;         // seconds played
    double nextFrameAt_ = 0.0;   // clip time of the frame after the one shown
    double firstFrameAt_ = 0.0;  // presentation time of the clip's first frame
    int frame_ = 0;
};

}  // namespace engine
