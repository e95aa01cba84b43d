/*
 * Turns a sequence of RGBA pictures into one video file, holding all libav state in a hidden Impl
 * so that the header needs no FFmpeg includes. Open builds muxer, encoder, output file and colour
 * converter in that order; each AddFrame converts one picture to YUV, stamps it and hands it to
 * Drain, which moves finished packets into the file. Close drains what the encoder still holds and
 * moves the file into place. The calls must come in that order, and an error ends the clip.
 */
#include "ClipEncoder.h"

#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace

struct ClipEncoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    int width = 0, height = 0;
    // Timestamp of the next frame, counted in frames because the encoder's time base is 1/fps.
    std::int64_t next = 0;
    // Gate for AddFrame and Close: packets and a trailer make sense only after a header.
    bool headerWritten = false;
    // The clip is written beside its final name and renamed over it when complete, so a game
    // that has the previous clip open keeps reading a whole file, and a failed run leaves the
    // previous clip (or none) rather than half a file.
    std::string path, partPath;
    // Set only after the rename succeeds; until then the destructor treats the part file as
    // rubbish and deletes it.
    bool finished = false;

    ~Impl() {
        CloseFile();
        if (!finished && !partPath.empty()) {
            std::error_code ec;
            std::filesystem::remove(partPath, ec);
        }
    }

    // Works on a half-built Impl too, since the free functions accept null and each pointer is
    // null until its step of Open has run. The output is closed before the format context that
    // points to it is freed.
    void CloseFile() {
        sws_freeContext(sws);
        sws = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
            format = nullptr;
        }
    }

    // Sends `f` (null: flush) and writes every packet the encoder hands back.
    bool Drain(AVFrame* f, std::string& error) {
        int rc = avcodec_send_frame(codec, f);
        if (rc < 0) { error = "encoding failed: " + AvError(rc); return false; }
        // One frame may yield no packet or several, so this reads until the encoder wants more
        // input (EAGAIN) or, after a flush, has nothing left (EOF). Both count as success.
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) { error = "encoding failed: " + AvError(rc); return false; }
            // The muxer may replace the stream's time base when the header is written. WebM counts
            // milliseconds, so at 25 fps frame 3 goes from timestamp 3 to 120.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the loop can reuse it
            // without an unref.
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) { error = "writing failed: " + AvError(rc); return false; }
        }
    }
};

// Defined here rather than in the header because unique_ptr can destroy Impl only where the type
// is complete.
ClipEncoder::ClipEncoder() = default;
ClipEncoder::~ClipEncoder() = default;

bool ClipEncoder::Open(const std::string& path, int width, int height, int fps, std::string& error,
                       Format format) {
    // Opening again drops the previous Impl, and with it any clip that was not closed.
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    m.width = width;
    m.height = height;
    m.path = path;
    m.partPath = path + ".part";
    const bool webm = format == Format::WebM;
    const char* container = webm ? "webm" : "mp4";
    // The container is named outright because libavformat could not guess it from a name ending in
    // ".part".
    int rc = avformat_alloc_output_context2(&m.format, nullptr, container, m.partPath.c_str());
    if (rc < 0 || !m.format) {
        error = std::string("cannot make a ") + (webm ? "WebM" : "MP4") + " file: " + AvError(rc);
        return false;
    }
    const AVCodec* codec = webm ? avcodec_find_encoder_by_name("libvpx") : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        error = webm ? "libavcodec has no VP8 encoder (libvpx)" : "libavcodec has no MPEG-4 encoder";
        return false;
    }
    m.stream = avformat_new_stream(m.format, nullptr);
    m.codec = avcodec_alloc_context3(codec);
    m.codec->width = width;
    m.codec->height = height;
    m.codec->time_base = AVRational{1, fps};
    m.codec->framerate = AVRational{fps, 1};
    m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most 12 frames from one key frame to the next, which bounds how far a seek has to decode.
    m.codec->gop_size = 12;
    m.codec->bit_rate = 600000;
    // Same input, same bytes: one thread, no time-dependent choices.
    m.codec->thread_count = 1;
    m.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    m.format->flags |= AVFMT_FLAG_BITEXACT;
    if (webm) {
        // Quality by a fixed quantiser range rather than a rate the encoder chases by the clock;
        // no hidden reference frames, so every packet is a frame the browser shows.
        m.codec->qmin = 4;
        m.codec->qmax = 40;
        av_opt_set(m.codec->priv_data, "deadline", "good", 0);
        av_opt_set_int(m.codec->priv_data, "cpu-used", 2, 0);
        av_opt_set_int(m.codec->priv_data, "auto-alt-ref", 0, 0);
        av_opt_set_int(m.codec->priv_data, "lag-in-frames", 0, 0);
    }
    // Such containers keep the codec's setup data once in the file header instead of in the key
    // frames. The flag has to be set before the encoder opens, as that is when the data is made.
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(m.codec, codec, nullptr);
    if (rc < 0) { error = "cannot open the encoder: " + AvError(rc); return false; }
    // Copied after opening, so that the stream also receives the setup data the encoder has just
    // produced.
    avcodec_parameters_from_context(m.stream->codecpar, m.codec);
    m.stream->time_base = m.codec->time_base;
    // The WebM track then states its frame length, which the web build reads its frame rate from.
    if (webm) m.stream->avg_frame_rate = AVRational{fps, 1};
    rc = avio_open(&m.format->pb, m.partPath.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) { error = "cannot write " + m.partPath + ": " + AvError(rc); return false; }
    rc = avformat_write_header(m.format, nullptr);
    if (rc < 0) { error = "cannot write the header: " + AvError(rc); return false; }
    m.headerWritten = true;
    m.frame = av_frame_alloc();
    m.frame->format = m.codec->pix_fmt;
    m.frame->width = width;
    m.frame->height = height;
    av_frame_get_buffer(m.frame, 0);
    m.packet = av_packet_alloc();
    m.sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                           nullptr, nullptr, nullptr);
    if (!m.sws) { error = "cannot convert RGBA to YUV"; return false; }
    return true;
}

bool ClipEncoder::AddFrame(const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (!impl_ || !impl_->headerWritten || impl_->finished) { error = "the clip is not open"; return false; }
    Impl& m = *impl_;
    // Four bytes a pixel without row padding: a 4x2 picture needs exactly 32 bytes. Widening
    // before the multiplication keeps large sizes from overflowing int.
    if (rgba.size() != std::size_t(m.width) * std::size_t(m.height) * 4) {
        error = "frame has the wrong size";
        return false;
    }
    // The encoder may still hold a reference to the previous picture; this gives the frame its own
    // buffer again before the pixels are overwritten.
    av_frame_make_writable(m.frame);
    const std::uint8_t* src[1] = {rgba.data()};
    const int stride[1] = {m.width * 4};
    sws_scale(m.sws, src, stride, 0, m.height, m.frame->data, m.frame->linesize);
    m.frame->pts = m.next++;
    return m.Drain(m.frame, error);
}

bool ClipEncoder::Close(std::string& error) {
    if (!impl_ || !impl_->headerWritten || impl_->finished) { error = "the clip is not open"; return false; }
    Impl& m = *impl_;
    // The delayed packets must be in the file before the trailer is written.
    if (!m.Drain(nullptr, error)) return false;
    int rc = av_write_trailer(m.format);
    if (rc < 0) { error = "cannot finish the file: " + AvError(rc); return false; }
    // Closed here rather than left to CloseFile, because buffered data may fail to reach the disk
    // only now and that error has to be reported. The pointer becomes null, so CloseFile skips it.
    rc = avio_closep(&m.format->pb);
    if (rc < 0) { error = "cannot finish " + m.partPath + ": " + AvError(rc); return false; }
    m.CloseFile();
    std::error_code ec;
    std::filesystem::rename(m.partPath, m.path, ec);
    if (ec) { error = "cannot move " + m.partPath + " to " + m.path + ": " + ec.message(); return false; }
    m.finished = true;
    return true;
}
