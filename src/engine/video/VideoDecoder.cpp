/*
 * Decodes one video stream of a file held in memory into an RGBA texture, calling libav through
 * the AvLibrary table. Open builds an Impl in a local and hands it to impl_ only at the end, so a
 * failed Open leaves the decoder closed. NextFrame feeds packets to the codec until a frame comes
 * out; Rewind and CountFrames move the same read position and so change what it gives next.
 * Nothing is locked here: VideoPlayer joins its worker thread before it closes the decoder.
 */
#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/ExternalFile.h"
#include "engine/render/Texture.h"
#include "engine/video/AvLibrary.h"
#include "engine/video/ClipHeader.h"

namespace engine {

namespace {

// The caps of a clip (ClipHeader.h); the file is held in memory.
constexpr int kMaxSide = kClipMaxSide;
constexpr std::int64_t kMaxFrames = kClipMaxFrames;
constexpr std::size_t kMaxFileBytes = kClipMaxFileBytes;

// The limit itself is allowed: 2048 x 2048 passes, 2049 x 10 does not. Sizes of zero or less pass
// too; Open refuses those once the codec is open.
bool SizeWithinCaps(int width, int height, const std::string& path, std::string& error) {
    if (width <= kMaxSide && height <= kMaxSide) return true;
    error = path + ": the picture is " + std::to_string(width) + " x " + std::to_string(height) +
            ", larger than the " + std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " a clip may have";
    return false;
}

std::string AvError(const AvLibrary* av, int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av->av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

struct VideoDecoder::Impl {
    // The whole file is read up front and decoded from memory: clips are small, playback then
    // does no file I/O, and a process forked from a running game shares no file offset.
    explicit Impl(const AvLibrary* library) : av(library) {}
    const AvLibrary* av;
    std::vector<std::uint8_t> file;
    // Where Read takes its next bytes from; Seek keeps it between 0 and the file's size.
    std::int64_t readAt = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    int stream = -1;
    // Seconds per tick of the stream's timestamps.
    double timeBase = 0.0;
    double fps = 25.0;
    // Set once the codec has been told that no more packets come; only Rewind clears it.
    bool flushing = false;
    // The converted picture, top row first, kept between frames so its memory is reused.
    std::vector<std::uint8_t> rgba;

    // Also cleans up after an Open that stopped halfway, as the free functions accept null. The
    // format context goes before the I/O context it reads through. The I/O buffer is freed through
    // io because libav may have replaced the one Open allocated.
    ~Impl() {
        av->sws_freeContext(sws);
        av->av_packet_free(&packet);
        av->av_frame_free(&frame);
        av->avcodec_free_context(&codec);
        av->avformat_close_input(&format);
        if (io) av->av_freep(&io->buffer);
        av->avio_context_free(&io);
    }

    static int Read(void* opaque, std::uint8_t* buf, int size) {
        auto* m = static_cast<Impl*>(opaque);
        const std::int64_t left = std::int64_t(m->file.size()) - m->readAt;
        // The end has to be reported as AVERROR_EOF; a count of 0 is not how libav expects to
        // learn of it.
        if (left <= 0) return AVERROR_EOF;
        const int n = int(std::min<std::int64_t>(left, size));
        std::memcpy(buf, m->file.data() + m->readAt, std::size_t(n));
        m->readAt += n;
        return n;
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* m = static_cast<Impl*>(opaque);
        const std::int64_t size = std::int64_t(m->file.size());
        // A request for the size moves nothing. AVSEEK_FORCE is only a hint and is masked off
        // below.
        if (whence & AVSEEK_SIZE) return size;
        std::int64_t to = offset;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: break;
            case SEEK_CUR: to = m->readAt + offset; break;
            case SEEK_END: to = size + offset; break;
            default: return AVERROR(EINVAL);
        }
        // Standing exactly at the end is allowed; the next Read then reports the end of the file.
        if (to < 0 || to > size) return AVERROR(EINVAL);
        m->readAt = to;
        return to;
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isOpen() const { return impl_ != nullptr; }
int VideoDecoder::width() const { return impl_ ? impl_->codec->width : 0; }
int VideoDecoder::height() const { return impl_ ? impl_->codec->height : 0; }
double VideoDecoder::frameRate() const { return impl_ ? impl_->fps : 0.0; }

void VideoDecoder::Close() { impl_.reset(); }

const char* VideoDecoder::FileExtension() { return ".mp4"; }

bool VideoDecoder::Open(const std::string& path, std::string& error) {
    Close();
    const AvLibrary* av = AvLibrary::Get(error);
    if (!av) return false;
    // Problems reach the caller as one message; the library's own lines would only repeat them.
    static const bool quiet = [av] {
        av->av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)quiet;
    auto m = std::make_unique<Impl>(av);
    {
        // The string lives only in this block, so the file is held twice just while it is copied.
        std::string bytes;
        if (platform::ReadExternalFile(path, kMaxFileBytes, bytes, error) != platform::ReadStatus::Ok) return false;
        m->file.assign(bytes.begin(), bytes.end());
    }
    if (m->file.empty()) { error = path + ": the file is empty"; return false; }
    constexpr int kIoBuffer = 16 * 1024;
    auto* buffer = static_cast<std::uint8_t*>(av->av_malloc(kIoBuffer));
    // libav keeps the Impl's address for the callbacks. Moving the unique_ptr into impl_ later
    // does not change that address, but moving the Impl itself would break them.
    m->io = av->avio_alloc_context(buffer, kIoBuffer, 0, m.get(), &Impl::Read, nullptr, &Impl::Seek);
    if (!m->io) { av->av_free(buffer); error = path + ": out of memory"; return false; }
    m->format = av->avformat_alloc_context();
    // Set before the open call, so that libav reads through our callbacks and uses the path only
    // as a name. The flag stops it from closing the I/O context, which ~Impl frees.
    m->format->pb = m->io;
    m->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // A failed open frees the format context; the I/O context stays ours.
    int rc = av->avformat_open_input(&m->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) { error = path + ": " + AvError(av, rc); return false; }
    // The header states the picture size: an oversized clip is refused before any frame of it
    // is decoded (looking for stream information decodes some).
    for (unsigned i = 0; i < m->format->nb_streams; ++i) {
        // All video streams are checked, since the one to be decoded is chosen only further down.
        const AVCodecParameters* p = m->format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && !SizeWithinCaps(p->width, p->height, path, error)) return false;
    }
    rc = av->avformat_find_stream_info(m->format, nullptr);
    if (rc < 0) { error = path + ": " + AvError(av, rc); return false; }
    const AVCodec* dec = nullptr;
    m->stream = av->av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (m->stream < 0 || !dec) { error = path + ": no video stream"; return false; }
    AVStream* st = m->format->streams[m->stream];
    m->codec = av->avcodec_alloc_context3(dec);
    av->avcodec_parameters_to_context(m->codec, st->codecpar);
    // One thread keeps decoding on the thread that calls NextFrame and adds no threads of the
    // codec's own.
    m->codec->thread_count = 1;
    rc = av->avcodec_open2(m->codec, dec, nullptr);
    if (rc < 0) { error = path + ": cannot open the decoder: " + AvError(av, rc); return false; }
    if (m->codec->width <= 0 || m->codec->height <= 0) { error = path + ": the video has no size"; return false; }
    // Checked again on the codec's own size, which may differ from what the header stated.
    if (!SizeWithinCaps(m->codec->width, m->codec->height, path, error)) return false;
    m->timeBase = av_q2d(st->time_base);
    // The stream's base rate is exact; the average is estimated from the duration.
    const AVRational rate = st->r_frame_rate.num > 0 ? st->r_frame_rate : st->avg_frame_rate;
    // A rate of 30000/1001 gives 29.97; without a usable rate the 25 set in Impl stays.
    if (rate.num > 0 && rate.den > 0) m->fps = av_q2d(rate);
    // The frame count as the file states it, else as its duration gives it.
    double frames = double(st->nb_frames);
    // For example, 128000 ticks of 1/12800 s are 10 seconds, which at 25 frames a second makes 250
    // frames.
    if (frames <= 0.0 && st->duration != AV_NOPTS_VALUE) frames = double(st->duration) * m->timeBase * m->fps;
    if (frames <= 0.0 && m->format->duration != AV_NOPTS_VALUE)
        frames = double(m->format->duration) / AV_TIME_BASE * m->fps;
    // Exactly 7200 frames pass. A clip that states neither count nor duration stays at 0 and
    // passes as well.
    if (frames > double(kMaxFrames)) {
        error = path + ": " + std::to_string(std::int64_t(frames)) + " frames, more than the " +
                std::to_string(kMaxFrames) + " a clip may have";
        return false;
    }
    m->frame = av->av_frame_alloc();
    m->packet = av->av_packet_alloc();
    impl_ = std::move(m);
    return true;
}

bool VideoDecoder::NextFrame(Texture& out, double& seconds) {
    if (!impl_) return false;
    Impl& m = *impl_;
    const AvLibrary* av = m.av;
    for (;;) {
        // Asks for output before giving input, because one packet may yield no frame yet or
        // several.
        int rc = av->avcodec_receive_frame(m.codec, m.frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) return false;
        // A codec that still asks for input after the end packet would otherwise keep this loop
        // running forever.
        if (m.flushing) return false;
        // The decoder wants more input: the next packet of our stream, or the end.
        for (;;) {
            rc = av->av_read_frame(m.format, m.packet);
            if (rc < 0) {
                // A read error is treated like the end of the file. The null packet makes the
                // codec release the frames it still holds back for reordering, so the outer loop
                // goes on receiving.
                m.flushing = true;
                av->avcodec_send_packet(m.codec, nullptr);
                break;
            }
            // Packets of other streams, such as sound, are dropped and the inner loop reads on.
            const bool ours = m.packet->stream_index == m.stream;
            if (ours) rc = av->avcodec_send_packet(m.codec, m.packet);
            av->av_packet_unref(m.packet);
            if (ours) {
                if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
                break;
            }
        }
    }
    // The size is the frame's own, as it may change within a stream. The scaler is reused while
    // size and pixel format stay the same, and replaced otherwise.
    const int w = m.frame->width, h = m.frame->height;
    m.sws = av->sws_getCachedContext(m.sws, w, h, AVPixelFormat(m.frame->format), w, h, AV_PIX_FMT_RGBA,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.sws) return false;
    m.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    std::uint8_t* dst[1] = {m.rgba.data()};
    const int stride[1] = {w * 4};
    av->sws_scale(m.sws, m.frame->data, m.frame->linesize, 0, h, dst, stride);
    if (out.width() != w || out.height() != h) out.Resize(w, h);
    // Textures keep rows bottom to top.
    const std::size_t row = std::size_t(w) * 4;
    // With 3 rows, row 0 of the picture goes to row 2 of the texture, row 1 stays and row 2 goes
    // to row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + std::size_t(h - 1 - y) * row, m.rgba.data() + std::size_t(y) * row, row);
    out.MarkDirty();
    // The best-effort time also covers frames without a timestamp of their own. A value of 1024 in
    // ticks of 1/12800 s gives 0.08 seconds; with no time at all, seconds is 0.
    const std::int64_t pts = m.frame->best_effort_timestamp != AV_NOPTS_VALUE ? m.frame->best_effort_timestamp : m.frame->pts;
    seconds = pts != AV_NOPTS_VALUE ? double(pts) * m.timeBase : 0.0;
    av->av_frame_unref(m.frame);
    return true;
}

bool VideoDecoder::Rewind() {
    if (!impl_) return false;
    Impl& m = *impl_;
    const AvLibrary* av = m.av;
    if (av->av_seek_frame(m.format, m.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // The codec must forget its buffered frames and its end state, or it would go on reporting the
    // end after the seek.
    av->avcodec_flush_buffers(m.codec);
    m.flushing = false;
    return true;
}

// Reads the packets to the end, so it loses the caller's place in the clip. It rewinds first to
// count from the start whatever was read before, and gives 0 if either rewind fails.
int VideoDecoder::CountFrames() {
    if (!impl_) return 0;
    Impl& m = *impl_;
    const AvLibrary* av = m.av;
    if (!Rewind()) return 0;
    int frames = 0;
    while (av->av_read_frame(m.format, m.packet) >= 0) {
        if (m.packet->stream_index == m.stream) ++frames;
        av->av_packet_unref(m.packet);
    }
    return Rewind() ? frames : 0;
}

}  // namespace engine
