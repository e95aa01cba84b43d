/*
 * Encodes one or two channels of samples as a complete Ogg Vorbis stream in memory and can save
 * the result to a file. Samples enter the analysis state in chunks and come out as blocks, then
 * packets, then pages, whose bytes are collected in stream order. The library objects build on
 * each other, so they are set up from the format info down to the stream and cleared in reverse.
 */
#include "sfx/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "sfx/Audio.h"

namespace sfx {

namespace {
// Copies the page at once, because its pointers refer to memory owned by the stream, which later
// calls may reuse.
void append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<std::uint8_t> OggWriter::encode(const Channels& channels, float quality) {
    // The empty check must come first, since the frame count is read from the front channel.
    if (channels.empty() || channels.size() > 2) throw std::runtime_error("ogg: 1 or 2 channels");
    const std::size_t frames = channels.front().size();
    for (const Buffer& c : channels)
        if (c.size() != frames) throw std::runtime_error("ogg: channels differ in length");
    const int numChannels = int(channels.size());

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, numChannels, long(kSampleRate), quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("ogg: the encoder refused the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "stepback sfxgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5ba6c1);

    std::vector<std::uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing forces the three headers out now, so audio data begins on a fresh page as Vorbis
    // requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    constexpr std::size_t kChunk = 4096;
    std::size_t at = 0;
    bool ended = false;
    while (!ended) {
        // With 10000 frames the passes take 4096, 4096 and 1808, then a last one gets 0 and
        // signals the end. An empty clip goes straight to that last pass.
        const std::size_t n = std::min(kChunk, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (int c = 0; c < numChannels; ++c)
                for (std::size_t i = 0; i < n; ++i)
                    buffer[c][i] = float(std::clamp(channels[std::size_t(c)][at + i], -1.0, 1.0));
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        // One chunk may complete several blocks or none, so drain whatever is ready before feeding
        // more.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Leaves the loop after the final drain even if no finished page carried the end mark; the
        // flush below writes what remains.
        if (n == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void OggWriter::write(const std::string& path, const Channels& channels, float quality) {
    // Encoding comes before opening, so rejected input throws without truncating an existing file.
    const std::vector<std::uint8_t> bytes = encode(channels, quality);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace sfx
