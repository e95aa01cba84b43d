/*
 * Plays a clip by comparing a clock of unscaled time with the time the next frame is due. Play
 * opens the decoder on demand and shows the first frame, Update adds time and decodes what has
 * fallen due, and Stop closes the decoder so that the next Play starts over. Pause leaves the
 * decoder and clock as they are.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

void VideoPlayer::Reflect(TypeBuilder<VideoPlayer>& t) {
    t.Field("target", &VideoPlayer::target)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("clip", &VideoPlayer::clip_)
        .Field("frame", &VideoPlayer::frame_)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
}

VideoPlayer::VideoPlayer() : decoder_(std::make_unique<VideoDecoder>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetClip(VideoClip* clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = clip;
    // The failure belonged to the old clip, so the new one gets its own try.
    failed_ = false;
}

bool VideoPlayer::OpenClip() {
    if (!clip_ || failed_) return false;
    if (decoder_->isOpen()) return true;
    std::string error;
    if (!decoder_->Open(clip_->path, error)) {
        failed_ = true;
        log::Warning("video clip \"" + clip_->name + "\" cannot be played: " + error);
        return false;
    }
    clock_ = 0.0;
    frame_ = 0;
    return true;
}

bool VideoPlayer::ShowNextFrame() {
    double at = 0.0;
    if (!decoder_->NextFrame(texture_, at)) return false;
    if (frame_ == 0) firstFrameAt_ = at;
    ++frame_;
    // Times count from the first frame: at 25 frames per second, a frame at 0.08 makes the next
    // due at 0.12.
    const double period = decoder_->frameRate() > 0.0 ? 1.0 / decoder_->frameRate() : 0.04;
    nextFrameAt_ = (at - firstFrameAt_) + period;
    if (target) target->texture = &texture_;
    return true;
}

void VideoPlayer::Play() {
    if (!OpenClip()) return;
    if (frame_ == 0 && !ShowNextFrame()) {
        Stop();
        return;
    }
    playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    decoder_->Close();
    clock_ = 0.0;
    nextFrameAt_ = 0.0;
    frame_ = 0;
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::Update() {
    if (!playing_) return;
    clock_ += double(gameObject().scene().world().time.unscaledDeltaTime);
    // Catch up at most a few frames in one update so a long hitch does not decode a backlog.
    for (int steps = 0; clock_ >= nextFrameAt_ && steps < 4; ++steps) {
        if (ShowNextFrame()) continue;
        if (!isLooping || !decoder_->Rewind()) {
            playing_ = false;
            return;
        }
        // Frame 0 makes ShowNextFrame measure firstFrameAt_ again for the new round.
        clock_ = 0.0;
        frame_ = 0;
        if (!ShowNextFrame()) {
            playing_ = false;
            return;
        }
    }
    // After a 0.5 second hitch at 25 frames per second, right after the first frame, four frames
    // are shown and the clock falls back from 0.5 to 0.20.
    if (clock_ >= nextFrameAt_) clock_ = nextFrameAt_;  // dropped the backlog
}

}  // namespace engine
