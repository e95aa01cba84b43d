#pragma once
// The video libraries (libavformat, libavcodec, libswscale, libavutil), opened when the first
// clip is: they and the eighty-odd libraries they pull in would otherwise be loaded and
// relocated before main on every start, for a clip that only plays on the promotion panel.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace engine {

struct AvLibrary {
#define STEPBACK_AV_FUNCTIONS(X)                                                                          \
    X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_free) X(av_freep)  \
    X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref)             \
    X(av_read_frame) X(av_seek_frame) X(av_strerror) X(avcodec_alloc_context3) X(avcodec_flush_buffers) \
    X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame)   \
    X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info) \
    X(avformat_open_input) X(avio_alloc_context) X(avio_context_free) X(sws_freeContext)                 \
    X(sws_getCachedContext) X(sws_scale)
#define STEPBACK_AV_POINTER(name) decltype(&::name) name = nullptr;
    STEPBACK_AV_FUNCTIONS(STEPBACK_AV_POINTER)
#undef STEPBACK_AV_POINTER

    // The libraries, opened on the first call (thread-safe); null with `error` saying which
    // library or function is missing when they cannot be.
    static const AvLibrary* Get(std::string& error);
    // Opens them on a worker thread (once), so the first clip does not wait for the loader on
    // the frame that opens it; Get then waits for that work if it is still going.
    static void LoadInBackground();
};

}  // namespace engine
