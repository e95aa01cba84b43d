// The web build's clips are WebM files that the browser's own <video> element decodes (the web
// video player hands the element's frames to the GL texture). This decoder only reads the file's
// structure: picture size, frame rate and frame count, with the desktop decoder's caps, so the
// player counts frames exactly as on the desktop and refuses the same clips. Pixels never pass
// through it: NextFrame has none to give.
#include "engine/video/VideoDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/ExternalFile.h"

namespace engine {

namespace {

// These repeat the values of ClipHeader.h, which is not included here, so a change to either has
// to be made in both.
constexpr int kMaxSide = 2048;
constexpr std::int64_t kMaxFrames = 7200;
constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

// Matroska element ids (with their length marker bits, as they stand in the file).
constexpr std::uint32_t kEbml = 0x1A45DFA3, kDocType = 0x4282, kSegment = 0x18538067, kInfo = 0x1549A966,
                        kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7, kTrackType = 0x83,
                        kCodecId = 0x86, kDefaultDuration = 0x23E383, kVideo = 0xE0, kPixelWidth = 0xB0,
                        kPixelHeight = 0xBA, kCluster = 0x1F43B675, kClusterTime = 0xE7, kSimpleBlock = 0xA3,
                        kBlockGroup = 0xA0, kBlock = 0xA1, kTimecodeScale = 0x2AD7B1;

// A cursor over bytes it does not own, which must outlive it. Vint and Element move p forward;
// Uint and Text read the whole body and leave p alone. Copying a Reader gives an independent
// cursor.
struct Reader {
    const std::uint8_t* p;
    const std::uint8_t* end;

    // A variable-length integer; `keepMarker` for ids. False past the end or on a bad length.
    bool Vint(std::uint64_t& v, bool keepMarker, bool* unknown = nullptr) {
        if (p >= end) return false;
        // The zero bits before the first set bit give the length: 0x40 0x02 has one, so it is two
        // bytes long, and without its marker the value is 2. For ids the marker stays, so 0x42
        // 0x82 reads as 0x4282.
        const std::uint8_t first = *p;
        int len = 1;
        while (len <= 8 && !(first & (0x80 >> (len - 1)))) ++len;
        if (len > 8 || end - p < len) return false;
        v = keepMarker ? first : first & (0xFF >> len);
        // A size whose value bits are all ones means "unknown", as in the single byte 0xFF. Ids
        // are never reported so.
        bool allOnes = v == (0xFFu >> len);
        for (int i = 1; i < len; ++i) {
            v = (v << 8) | p[i];
            allOnes = allOnes && p[i] == 0xFF;
        }
        if (unknown) *unknown = !keepMarker && allOnes;
        p += len;
        return true;
    }
    // The next element's id and body; an element of unknown size runs to the end of its parent.
    bool Element(std::uint32_t& id, Reader& body) {
        // After a failure p may already stand behind the id, so callers must stop reading that
        // parent.
        std::uint64_t rawId = 0, size = 0;
        bool unknown = false;
        if (!Vint(rawId, true) || rawId > 0xFFFFFFFFu || !Vint(size, false, &unknown)) return false;
        id = std::uint32_t(rawId);
        // The stated size is compared with the bytes left before it is added to p, so a huge one
        // cannot carry p past end.
        const std::uint64_t left = std::uint64_t(end - p);
        if (unknown) size = left;
        if (size > left) size = left;  // a file cut short: what is there is read
        body = Reader{p, p + size};
        p += size;
        return true;
    }
    // Big-endian, from at most the first 8 bytes: 0x0F 0x42 0x40 gives 1000000. An empty body
    // gives 0.
    std::uint64_t Uint() const {
        std::uint64_t v = 0;
        for (const std::uint8_t* q = p; q < end && q < p + 8; ++q) v = (v << 8) | *q;
        return v;
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(p), std::size_t(end - p)); }
};

}  // namespace

// Only the results of Open are kept; the file's bytes are released when it returns.
struct VideoDecoder::Impl {
    int width = 0, height = 0;
    double fps = 25.0;
    int frames = 0;
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

const char* VideoDecoder::FileExtension() { return ".webm"; }

bool VideoDecoder::Open(const std::string& path, std::string& error) {
    Close();
    std::string bytes, readError;
    if (platform::ReadExternalFile(path, kMaxFileBytes, bytes, readError) != platform::ReadStatus::Ok) {
        error = readError.empty() ? path + ": cannot be read" : readError;
        return false;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    Reader file{data, data + bytes.size()};
    // All the nested loops below share this id and inner ones overwrite it, so each loop has to
    // test it after its own Element call and before it enters another loop.
    std::uint32_t id = 0;
    Reader body{nullptr, nullptr};
    if (!file.Element(id, body) || id != kEbml) {
        error = path + ": not a WebM file";
        return false;
    }
    std::string docType;
    for (Reader h = body; h.p < h.end;) {
        Reader e{nullptr, nullptr};
        if (!h.Element(id, e)) break;
        if (id == kDocType) docType = e.Text();
    }
    if (docType != "webm") {
        // The text comes from the file, so the message takes at most 20 characters of it.
        error = path + ": not a WebM file (document type \"" + docType.substr(0, 20) + "\")";
        return false;
    }
    Impl m;
    // A videoTrack of 0 means none found yet. The tick is in nanoseconds and stays at a
    // millisecond unless the file states another.
    std::uint64_t videoTrack = 0, defaultDuration = 0, timecodeScale = 1000000;
    std::string codec;
    // In ticks; -1 until the first block of the video track is seen.
    std::int64_t firstTime = -1, lastTime = -1;
    while (file.p < file.end && file.Element(id, body)) {
        if (id != kSegment) continue;
        Reader seg = body;
        Reader part{nullptr, nullptr};
        while (seg.p < seg.end && seg.Element(id, part)) {
            if (id == kInfo) {
                for (Reader i = part; i.p < i.end;) {
                    Reader e{nullptr, nullptr};
                    if (!i.Element(id, e)) break;
                    if (id == kTimecodeScale && e.Uint() > 0) timecodeScale = e.Uint();
                }
            } else if (id == kTracks) {
                for (Reader t = part; t.p < t.end;) {
                    Reader entry{nullptr, nullptr};
                    if (!t.Element(id, entry)) break;
                    // The first video track wins; later entries are passed over.
                    if (id != kTrackEntry || videoTrack) continue;
                    // The fields may come in any order, so they are gathered here and taken over
                    // only when the entry proves to be a video track.
                    std::uint64_t number = 0, type = 0, duration = 0;
                    int w = 0, h = 0;
                    std::string c;
                    for (Reader f = entry; f.p < f.end;) {
                        Reader e{nullptr, nullptr};
                        if (!f.Element(id, e)) break;
                        if (id == kTrackNumber) number = e.Uint();
                        else if (id == kTrackType) type = e.Uint();
                        else if (id == kCodecId) c = e.Text();
                        else if (id == kDefaultDuration) duration = e.Uint();
                        else if (id == kVideo) {
                            for (Reader v = e; v.p < v.end;) {
                                Reader s{nullptr, nullptr};
                                if (!v.Element(id, s)) break;
                                // Limited before the cast, so an enormous width stays a positive
                                // int and is refused by the size check below.
                                if (id == kPixelWidth) w = int(std::min<std::uint64_t>(s.Uint(), 1u << 30));
                                else if (id == kPixelHeight) h = int(std::min<std::uint64_t>(s.Uint(), 1u << 30));
                            }
                        }
                    }
                    // Type 1 is video in Matroska. Number 0 is not accepted, because videoTrack
                    // uses it for "none".
                    if (type == 1 && number > 0) {
                        videoTrack = number, defaultDuration = duration, codec = c, m.width = w, m.height = h;
                    }
                }
            } else if (id == kCluster && videoTrack) {
                // Block times are relative to this one, so the cluster's time has to come before
                // its blocks.
                std::int64_t clusterTime = 0;
                for (Reader c = part; c.p < c.end;) {
                    Reader e{nullptr, nullptr};
                    if (!c.Element(id, e)) break;
                    if (id == kClusterTime) clusterTime = std::int64_t(e.Uint());
                    // A null p marks an element that holds no block, such as the cluster's time.
                    Reader block{nullptr, nullptr};
                    if (id == kSimpleBlock) block = e;
                    else if (id == kBlockGroup)
                        for (Reader g = e; g.p < g.end;) {
                            Reader b{nullptr, nullptr};
                            if (!g.Element(id, b)) break;
                            if (id == kBlock) block = b;
                        }
                    std::uint64_t track = 0;
                    // A block starts with its track number, then two bytes of time. Vint has moved
                    // p past the number, so p[0] and p[1] are the time once two bytes are known to
                    // be left.
                    if (!block.p || !block.Vint(track, false) || track != videoTrack || block.end - block.p < 2) continue;
                    // The offset is signed: in a cluster at 5000 the bytes 0xFF 0xF6 mean -10,
                    // which gives 4990.
                    const std::int64_t at = clusterTime + std::int16_t(std::uint16_t(block.p[0] << 8 | block.p[1]));
                    if (firstTime < 0) firstTime = at;
                    lastTime = at;
                    // Each block of the track counts as one frame. The 7201st ends the reading at
                    // once.
                    if (++m.frames > kMaxFrames) {
                        error = path + ": more than " + std::to_string(kMaxFrames) + " frames, more than a clip may have";
                        return false;
                    }
                }
            }
        }
    }
    if (!videoTrack) {
        error = path + ": no video track";
        return false;
    }
    // Checked after the track itself, so a file without video gets the message about the missing
    // track.
    if (codec != "V_VP8" && codec != "V_VP9") {
        error = path + ": video in \"" + codec.substr(0, 20) + "\", which the web build does not play (VP8 or VP9 only)";
        return false;
    }
    // A video track that states no size arrives here as 0 x 0 and is refused as no picture.
    if (m.width <= 0 || m.height <= 0 || m.width > kMaxSide || m.height > kMaxSide) {
        error = path + ": the picture is " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                (m.width <= 0 || m.height <= 0 ? ", which is no picture"
                                               : ", larger than the " + std::to_string(kMaxSide) + " x " +
                                                     std::to_string(kMaxSide) + " a clip may have");
        return false;
    }
    if (defaultDuration > 0) {
        // The default duration is the length of a frame in nanoseconds: 33366667 gives 29.97, too
        // far from 30 to be rounded.
        m.fps = 1e9 / double(defaultDuration);
        // A length rounded to whole nanoseconds (41666666 for 24 a second) is snapped back.
        if (std::abs(m.fps - std::round(m.fps)) < 1e-4) m.fps = std::round(m.fps);
    } else if (m.frames > 1 && lastTime > firstTime) {
        // From the blocks' times, which are rounded to the file's tick (a millisecond, most often):
        // the usual rate whose span of frames agrees with them to within a tick, else their mean.
        const double tick = double(timecodeScale) * 1e-9, span = double(lastTime - firstTime) * tick;
        // The times are those at which frames start, so n frames span n - 1 intervals. With 48
        // frames over 1.958 s the estimate is 24.004.
        const double estimate = double(m.frames - 1) / span;
        m.fps = estimate;
        // Tries the whole rate, then the one divided by 1.001. For 300 frames over 9.977 s, 30
        // would span 9.967 s, off by more than a 1 ms tick, while 30 / 1.001 spans 9.9766 s and is
        // taken.
        for (const double rate : {std::round(estimate), std::round(estimate * 1.001) / 1.001}) {
            if (rate > 0.0 && std::abs(double(m.frames - 1) / rate - span) <= tick) {
                m.fps = rate;
                break;
            }
        }
    }
    // Written as a negated range so that NaN also falls back to 25, as does a rate above 240.
    if (!(m.fps > 0.0 && m.fps <= 240.0)) m.fps = 25.0;
    // The only place that sets impl_, so each refusal above leaves the decoder closed after the
    // Close at the start.
    impl_ = std::make_unique<Impl>(m);
    return true;
}

void VideoDecoder::Close() { impl_.reset(); }
bool VideoDecoder::isOpen() const { return impl_ != nullptr; }
int VideoDecoder::width() const { return impl_ ? impl_->width : 0; }
int VideoDecoder::height() const { return impl_ ? impl_->height : 0; }
// Gives 25 while nothing is open, where the desktop decoder gives 0.
double VideoDecoder::frameRate() const { return impl_ ? impl_->fps : 25.0; }
bool VideoDecoder::NextFrame(Texture&, double&) { return false; }
// There is no read position to move, so this only tells whether a clip is open.
bool VideoDecoder::Rewind() { return impl_ != nullptr; }
// Counted once in Open, so unlike on the desktop a call reads nothing.
int VideoDecoder::CountFrames() { return impl_ ? impl_->frames : 0; }

}  // namespace engine
