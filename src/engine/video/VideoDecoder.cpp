#include "engine/video/VideoDecoder.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace engine {

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// libav's own log goes to stderr line by line; a damaged clip would repeat the same complaint
// every frame it plays. Its errors go to the game's log instead, the first few of each opened
// clip only (and of the run, outside a decoder call): the decoder reports its own failures.
constexpr int kLibavLinesShown = 3;
constexpr int kRunLibavLinesShown = 12;
std::atomic<int> runLibavLines{0};
thread_local int* decoderLibavLines = nullptr;

void LibavLog(void* avcl, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_ERROR) return;
    if (runLibavLines.fetch_add(1) >= kRunLibavLinesShown) return;
    const int n = decoderLibavLines ? (*decoderLibavLines)++ : 0;
    if (n > kLibavLinesShown) return;
    if (n == kLibavLinesShown) {
        log::Warning("video decoder: further libav messages are not shown");
        return;
    }
    char line[512];
    int prefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    log::Warning("video decoder: " + text);
}

// While it lives, libav's messages on this thread count against one decoder's budget.
class LibavLogScope {
public:
    explicit LibavLogScope(int& budget) : previous_(decoderLibavLines) { decoderLibavLines = &budget; }
    ~LibavLogScope() { decoderLibavLines = previous_; }
    LibavLogScope(const LibavLogScope&) = delete;
    LibavLogScope& operator=(const LibavLogScope&) = delete;
private:
    int* previous_;
};

void RouteLibavLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(LibavLog); });
}

// The clip file read with pread() at a position of our own. A process that forks with a clip
// open (the stage solver's workers do) shares the descriptor's offset with its children; reads
// through that offset interleave and each process sees pieces of the others' reads.
struct FileSource {
    int fd = -1;
    std::int64_t pos = 0;

    static int Read(void* opaque, std::uint8_t* buf, int size) {
        auto* f = static_cast<FileSource*>(opaque);
        for (;;) {
            const ssize_t n = ::pread(f->fd, buf, std::size_t(size), off_t(f->pos));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return AVERROR(errno);
            if (n == 0) return AVERROR_EOF;
            f->pos += n;
            return int(n);
        }
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* f = static_cast<FileSource*>(opaque);
        struct stat st {};
        if (whence & AVSEEK_SIZE) return ::fstat(f->fd, &st) == 0 ? std::int64_t(st.st_size) : AVERROR(errno);
        whence &= ~AVSEEK_FORCE;
        std::int64_t to = 0;
        switch (whence) {
        case SEEK_SET: to = offset; break;
        case SEEK_CUR: to = f->pos + offset; break;
        case SEEK_END:
            if (::fstat(f->fd, &st) != 0) return AVERROR(errno);
            to = std::int64_t(st.st_size) + offset;
            break;
        default: return AVERROR(EINVAL);
        }
        if (to < 0) return AVERROR(EINVAL);
        f->pos = to;
        return to;
    }
};

constexpr int kIoBufferSize = 32768;

}  // namespace

struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    double fps = 25.0;
    bool flushing = false;
    int libavLines = 0;
    std::vector<std::uint8_t> rgba;
    FileSource file;
    AVIOContext* io = nullptr;

    ~Impl() {
        LibavLogScope scope(libavLines);
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        if (file.fd >= 0) ::close(file.fd);
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::isOpen() const { return impl_ != nullptr; }
int VideoDecoder::width() const { return impl_ ? impl_->codec->width : 0; }
int VideoDecoder::height() const { return impl_ ? impl_->codec->height : 0; }
double VideoDecoder::frameRate() const { return impl_ ? impl_->fps : 0.0; }

void VideoDecoder::Close() { impl_.reset(); }

bool VideoDecoder::Open(const std::string& path, std::string& error) {
    Close();
    RouteLibavLog();
    auto m = std::make_unique<Impl>();
    LibavLogScope scope(m->libavLines);
    m->file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m->file.fd < 0) { error = path + ": " + std::strerror(errno); return false; }
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer) m->io = avio_alloc_context(buffer, kIoBufferSize, 0, &m->file, &FileSource::Read, nullptr, &FileSource::Seek);
    if (!m->io) {
        av_free(buffer);
        error = path + ": out of memory";
        return false;
    }
    m->format = avformat_alloc_context();
    if (!m->format) { error = path + ": out of memory"; return false; }
    m->format->pb = m->io;
    m->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure libav frees the format context (not our reader).
    int rc = avformat_open_input(&m->format, path.c_str(), nullptr, nullptr);
    if (rc < 0) { error = path + ": " + AvError(rc); return false; }
    rc = avformat_find_stream_info(m->format, nullptr);
    if (rc < 0) { error = path + ": " + AvError(rc); return false; }
    const AVCodec* dec = nullptr;
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &dec, 0);
    if (m->stream < 0 || !dec) { error = path + ": no video stream"; return false; }
    AVStream* st = m->format->streams[m->stream];
    m->codec = avcodec_alloc_context3(dec);
    avcodec_parameters_to_context(m->codec, st->codecpar);
    m->codec->thread_count = 1;
    rc = avcodec_open2(m->codec, dec, nullptr);
    if (rc < 0) { error = path + ": cannot open the decoder: " + AvError(rc); return false; }
    if (m->codec->width <= 0 || m->codec->height <= 0) { error = path + ": the video has no size"; return false; }
    m->timeBase = av_q2d(st->time_base);
    // The stream's base rate is exact; the average is estimated from the duration.
    const AVRational rate = st->r_frame_rate.num > 0 ? st->r_frame_rate : st->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) m->fps = av_q2d(rate);
    m->frame = av_frame_alloc();
    m->packet = av_packet_alloc();
    impl_ = std::move(m);
    return true;
}

bool VideoDecoder::NextFrame(Texture& out, double& seconds) {
    if (!impl_) return false;
    Impl& m = *impl_;
    LibavLogScope scope(m.libavLines);
    for (;;) {
        int rc = avcodec_receive_frame(m.codec, m.frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) return false;
        if (m.flushing) return false;
        // The decoder wants more input: the next packet of our stream, or the end.
        for (;;) {
            rc = av_read_frame(m.format, m.packet);
            if (rc < 0) {
                m.flushing = true;
                avcodec_send_packet(m.codec, nullptr);
                break;
            }
            const bool ours = m.packet->stream_index == m.stream;
            if (ours) rc = avcodec_send_packet(m.codec, m.packet);
            av_packet_unref(m.packet);
            if (ours) {
                if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
                break;
            }
        }
    }
    const int w = m.frame->width, h = m.frame->height;
    m.sws = sws_getCachedContext(m.sws, w, h, AVPixelFormat(m.frame->format), w, h, AV_PIX_FMT_RGBA,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m.sws) return false;
    m.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    std::uint8_t* dst[1] = {m.rgba.data()};
    const int stride[1] = {w * 4};
    sws_scale(m.sws, m.frame->data, m.frame->linesize, 0, h, dst, stride);
    if (out.width() != w || out.height() != h) out.Resize(w, h);
    // Textures keep rows bottom to top.
    const std::size_t row = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + std::size_t(h - 1 - y) * row, m.rgba.data() + std::size_t(y) * row, row);
    out.MarkDirty();
    const std::int64_t pts = m.frame->best_effort_timestamp != AV_NOPTS_VALUE ? m.frame->best_effort_timestamp : m.frame->pts;
    seconds = pts != AV_NOPTS_VALUE ? double(pts) * m.timeBase : 0.0;
    av_frame_unref(m.frame);
    return true;
}

bool VideoDecoder::Rewind() {
    if (!impl_) return false;
    Impl& m = *impl_;
    LibavLogScope scope(m.libavLines);
    if (av_seek_frame(m.format, m.stream, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(m.codec);
    m.flushing = false;
    return true;
}

}  // namespace engine
