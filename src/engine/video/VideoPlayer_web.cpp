// The video player in the browser: the clip (a WebM file in the page's packed assets) plays in a
// hidden, muted <video> element, and each new picture of it goes straight from the element into
// the tile's GL texture (texImage2D with the element as its source), with no decoding here.
//
// The clip's frame number follows the world's unscaled frame times exactly as on the desktop
// (frame(), looping, pausing, a clip that ends); the element is kept on that clock: it plays
// while the player plays, pauses with it, runs at the clock's pace and is moved to the clock's
// time when it drifts. A picture that is not drawn on screen uploads nothing, and one not drawn
// for half a second pauses its element.
#include "engine/video/VideoPlayer.h"

#include <emscripten.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"

namespace {

// A <video> element on a blob of the clip's bytes from the packed file system; 0 when the file
// cannot be read. The elements live in Module.stepbackVideos by number.
EM_JS(int, web_video_open, (const char* path, int looping), {
    let bytes;
    try { bytes = FS.readFile(UTF8ToString(path)); } catch (e) { return 0; }
    const videos = Module.stepbackVideos || (Module.stepbackVideos = {next: 1, list: {}});
    const v = document.createElement("video");
    v.muted = true;  // promotional clips have no sound, and a muted element may play unasked
    v.playsInline = true;
    v.loop = !!looping;
    v.preload = "auto";
    v.crossOrigin = "anonymous";
    const entry = {video: v, url: URL.createObjectURL(new Blob([bytes], {type: "video/webm"})),
                   uploaded: -1, failed: false};
    v.addEventListener("error", () => {
        entry.failed = true;
        console.warn("stepback: video clip " + UTF8ToString(path) + " cannot be played by this browser");
    });
    v.src = entry.url;
    const id = videos.next++;
    videos.list[id] = entry;
    return id;
});

EM_JS(void, web_video_close, (int id), {
    const videos = Module.stepbackVideos;
    const entry = videos && videos.list[id];
    if (!entry) return;
    entry.video.pause();
    entry.video.removeAttribute("src");
    entry.video.load();
    URL.revokeObjectURL(entry.url);
    entry.video = null;
    delete videos.list[id];
});

// Keeps the element on the player's clock (`clock` seconds since the beginning, over every loop
// of a clip `length` seconds long): playing or paused as the player is, at the clock's pace (a
// game stepped by a fixed frame time on a slow machine runs its clock slower than the wall's, and
// the element's playback rate follows it), and moved to the clock's time when it is more than
// half a second away (after a pause, a hidden page, a hitch).
EM_JS(void, web_video_follow, (int id, int playing, double clock, double length, int looping), {
    const entry = Module.stepbackVideos && Module.stepbackVideos.list[id];
    if (!entry || entry.failed) return;
    const v = entry.video;
    v.loop = !!looping;
    const now = performance.now() / 1000;
    if (playing && entry.lastNow !== undefined && now > entry.lastNow && clock >= entry.lastClock) {
        const pace = Math.min(4, Math.max(0.25, (clock - entry.lastClock) / (now - entry.lastNow)));
        entry.pace = entry.pace === undefined ? 1 : entry.pace * 0.9 + pace * 0.1;
        const rate = Math.round(entry.pace * 20) / 20;
        if (v.playbackRate !== rate) v.playbackRate = rate;
    }
    entry.lastNow = playing ? now : undefined;
    entry.lastClock = clock;
    if (v.readyState >= 1 && isFinite(v.duration) && v.duration > 0 && !v.seeking) {
        const at = looping ? clock % length : Math.min(clock, length);
        let drift = v.currentTime - at;
        if (looping) drift -= Math.round(drift / v.duration) * v.duration;
        if (Math.abs(drift) > 0.5) v.currentTime = Math.min(at, v.duration);
    }
    if (playing && v.paused && !v.ended) {
        const p = v.play();
        if (p && p.catch) p.catch(() => {});
    } else if (!playing && !v.paused) {
        v.pause();
    }
});

// Copies the element's current picture into GL texture `texture` (a name of the engine's GL
// device), flipped to the engine's bottom-up rows, and leaves the GL state as it found it. 1 when
// a new picture went up: once for each of the clip's frames (`fps` a second) the element reaches.
EM_JS(int, web_video_upload, (int id, int texture, double fps), {
    const entry = Module.stepbackVideos && Module.stepbackVideos.list[id];
    if (!entry || entry.failed) return 0;
    const v = entry.video;
    if (v.readyState < 2 || !GL.textures[texture]) return 0;  // no picture yet, or a lost texture
    // A new picture when the element's time reached another of the clip's frames (the element is
    // in no document, so the browser's per-picture callbacks would not come for it).
    const mark = Math.floor(v.currentTime * fps + 1e-6);
    if (mark === entry.uploaded) return 0;
    const gl = GLctx;
    const bound = gl.getParameter(gl.TEXTURE_BINDING_2D);
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[texture]);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, v);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.bindTexture(gl.TEXTURE_2D, bound);
    entry.uploaded = mark;
    entry.texture = texture;  // for the browser tests, which read the tile's pixels back
    entry.uploads = (entry.uploads || 0) + 1;
    return 1;
});

}  // namespace

namespace engine {

namespace {
constexpr int kUnseenFrames = 30;  // frames without a draw before the element pauses
}  // namespace

// The player's <video> element, for one clip file.
class VideoPlayer::Worker {
public:
    Worker(std::string path, int id) : path(std::move(path)), id(id) {}
    ~Worker() { web_video_close(id); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    const std::string path;
    const int id;
    // Frames since the tile was last drawn: a clip nobody sees is paused in the element too (its
    // clock goes on here), and taken up again at the clock's time when the tile shows.
    int undrawnFrames = 0;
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
    StopWorker();  // the element belongs to the clip that was
    clip_ = clip;
    failed_ = false;
}

bool VideoPlayer::OpenClip() {
    if (!clip_ || failed_) return false;
    if (decoder_->isOpen() && worker_) return true;
    std::string error;
    if (decoder_->Open(clip_->path, error)) {
        frameCount_ = decoder_->CountFrames();
        if (frameCount_ <= 0) {
            decoder_->Close();
            error = clip_->path + ": no frames";
        }
    }
    if (decoder_->isOpen() && (!worker_ || worker_->path != clip_->path)) {
        worker_.reset();
        const int id = web_video_open(clip_->path.c_str(), isLooping ? 1 : 0);
        if (id > 0) {
            worker_ = std::make_unique<Worker>(clip_->path, id);
        } else {
            decoder_->Close();
            error = clip_->path + ": cannot be read";
        }
    }
    if (!decoder_->isOpen()) {
        failed_ = true;
        frameCount_ = 0;
        log::Warning("video clip \"" + clip_->name + "\" cannot be played: " + error);
        return false;
    }
    period_ = decoder_->frameRate() > 0.0 ? 1.0 / decoder_->frameRate() : 0.04;
    if (texture_.width() != decoder_->width() || texture_.height() != decoder_->height())
        texture_.Resize(decoder_->width(), decoder_->height());
    clock_ = 0.0;
    due_ = shown_ = -1;
    frame_ = 0;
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
    web_video_follow(worker_->id, 1, clock_, double(frameCount_) * period_, isLooping ? 1 : 0);
}

void VideoPlayer::Pause() {
    playing_ = false;
    if (worker_) web_video_follow(worker_->id, 0, clock_, double(frameCount_) * period_, isLooping ? 1 : 0);
}

void VideoPlayer::Stop() {
    playing_ = false;
    // The element stays for the next Play of the same clip, paused at the beginning.
    if (worker_) web_video_follow(worker_->id, 0, 0.0, double(frameCount_) * period_, isLooping ? 1 : 0);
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
    if (!playing_ || frameCount_ <= 0) return;
    const bool going = AdvanceClock();
    if (!worker_) return;
    const double length = double(frameCount_) * period_;
    if (!going) {
        web_video_follow(worker_->id, 0, length - 0.5 * period_, length, 0);
        return;
    }
    const bool seen = ++worker_->undrawnFrames <= kUnseenFrames;
    web_video_follow(worker_->id, seen ? 1 : 0, clock_, length, isLooping ? 1 : 0);
}

void VideoPlayer::PrepareForDraw() {
    if (due_ < 0 || !worker_ || !decoder_->isOpen()) return;
    worker_->undrawnFrames = 0;
    // The GL device makes the texture the first time the picture is drawn (from the blank pixels
    // held here); from then on the element's pictures go into it, and the texture's revision
    // stays, so the device never uploads the blank pixels over them.
    if (texture_.gpuHandle == 0 || texture_.gpuRevision != texture_.revision()) return;
    if (web_video_upload(worker_->id, int(texture_.gpuHandle), 1.0 / period_)) ++framesDecoded_;
    shown_ = due_;
}

}  // namespace engine
