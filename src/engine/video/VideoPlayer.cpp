#include "engine/video/VideoPlayer.h"

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/RawImage.h"
#include "engine/video/ClipHeader.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

// Decodes the clip on its own thread, a few frames ahead of the one last taken. Frames are
// numbered over every loop (frame k of the clip is number k, k + N, k + 2N, ...), so the main
// thread asks for exactly the frame its clock says is due.
class VideoPlayer::Worker {
public:
    Worker(VideoDecoder& decoder, int frameCount, bool looping)
        : decoder_(decoder), frameCount_(frameCount), looping_(looping), thread_([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Waits for frame `number` and copies it into `out`. False when it never comes: the clip
    // ended or that frame could not be decoded.
    bool Take(long long number, Texture& out) {
        std::unique_lock lock(mutex_);
        wanted_ = number;
        for (;;) {
            while (count_ > 0 && slots_[head_].number < number) Pop();
            changed_.notify_all();
            if (count_ > 0) {
                Slot& s = slots_[head_];
                if (s.number != number) return false;  // skipped by a broken stretch of the clip
                if (out.width() != s.pixels.width() || out.height() != s.pixels.height())
                    out.Resize(s.pixels.width(), s.pixels.height());
                std::memcpy(out.data(), s.pixels.data(), std::size_t(out.width()) * std::size_t(out.height()) * 4);
                Pop();
                changed_.notify_all();
                return true;
            }
            if (ended_) return false;
            changed_.wait(lock);
        }
    }

private:
    static constexpr int kAhead = 3;
    struct Slot {
        long long number = 0;
        Texture pixels;
    };

    void Pop() {
        head_ = (head_ + 1) % kAhead;
        --count_;
    }

    void Run() {
        bool decodedSinceRewind = true;
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return quit_ || (!ended_ && count_ < kAhead); });
            if (quit_) return;
            // Whole loops the main thread has moved past are skipped: the decoder stands on the
            // same clip frame one loop later.
            if (looping_ && wanted_ - next_ >= frameCount_) next_ += (wanted_ - next_) / frameCount_ * frameCount_;
            const long long number = next_;
            Slot& slot = slots_[(head_ + count_) % kAhead];  // the main thread never reads a free slot
            lock.unlock();
            double at = 0.0;
            const bool ok = decoder_.NextFrame(slot.pixels, at);
            lock.lock();
            if (ok) {
                decodedSinceRewind = true;
                slot.number = number;
                ++count_;
                next_ = number + 1;
            } else if (looping_ && decodedSinceRewind && decoder_.Rewind()) {
                // The end: the next loop starts at the next multiple of the frame count (at once
                // after a whole clip, further on when the stream ended early).
                decodedSinceRewind = false;
                next_ = number % frameCount_ == 0 ? number : (number / frameCount_ + 1) * frameCount_;
            } else {
                ended_ = true;
            }
            changed_.notify_all();
        }
    }

    VideoDecoder& decoder_;
    const int frameCount_;
    const bool looping_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<Slot, kAhead> slots_;
    int head_ = 0, count_ = 0;
    long long next_ = 0;    // the number of the frame the decoder gives next
    long long wanted_ = 0;  // the frame the main thread asked for last
    bool ended_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: starts once everything above is set
};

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

VideoPlayer::VideoPlayer() : decoder_(std::make_unique<VideoDecoder>()) { texture_.source = this; }
VideoPlayer::~VideoPlayer() { StopWorker(); }

void VideoPlayer::StopWorker() { worker_.reset(); }

void VideoPlayer::SetClip(VideoClip* clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = clip;
    // The failure belonged to the old clip, so the new one gets its own try.
    failed_ = false;
}

bool VideoPlayer::OpenClip() {
    if (!clip_ || failed_) return false;
    if (frameCount_ > 0) return true;
    // The clip's length, frame rate and picture size come from its header; the decoder (and the
    // video libraries) only once the picture is drawn.
    ClipHeader header;
    std::string error;
    if (!ReadClipHeader(clip_->path, header, error)) {
        failed_ = true;
        frameCount_ = 0;
        log::Warning("video clip \"" + clip_->name + "\" cannot be played: " + error);
        return false;
    }
    frameCount_ = header.frames;
    period_ = header.frameRate > 0.0 ? 1.0 / header.frameRate : 0.04;
    if (texture_.width() != header.width || texture_.height() != header.height)
        texture_.Resize(header.width, header.height);
    clock_ = 0.0;
    due_ = shown_ = -1;
    frame_ = 0;
    return true;
}

bool VideoPlayer::OpenDecoder() {
    if (decoder_->isOpen()) return true;
    if (failed_) return false;
    std::string error;
    if (!decoder_->Open(clip_->path, error)) {
        failed_ = true;  // the clock runs on; the picture keeps what it shows
        log::Warning("video clip \"" + clip_->name + "\" cannot be played: " + error);
        return false;
    }
    return true;
}

void VideoPlayer::Play() {
    if (!OpenClip()) return;
    if (frame_ == 0) {
        clock_ = 0.0;
        due_ = 0;
        frame_ = 1;
    }
    if (target) target->texture = &texture_;
    playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    StopWorker();
    decoder_->Close();
    clock_ = 0.0;
    due_ = shown_ = -1;
    frame_ = 0;
    frameCount_ = 0;
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::Update() {
    if (playing_ && frameCount_ > 0) AdvanceClock();
}

void VideoPlayer::PrepareForDraw() {
    if (due_ < 0 || due_ == shown_ || frameCount_ <= 0 || !OpenDecoder()) return;
    if (!worker_) worker_ = std::make_unique<Worker>(*decoder_, frameCount_, isLooping);
    if (worker_->Take(due_, texture_)) {
        ++framesDecoded_;
        texture_.MarkDirty();
    }
    shown_ = due_;  // a frame that never comes keeps the last picture, and is not asked for again
}

}  // namespace engine
