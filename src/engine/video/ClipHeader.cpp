#include "engine/video/ClipHeader.h"

#include "engine/platform/ExternalFile.h"

namespace engine {

namespace {

std::uint32_t Be32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) << 24 | std::uint32_t(std::uint8_t(b[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 8 | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint16_t Be16(std::string_view b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]));
}

// The boxes inside `data`, one after the other; Next is false at the end or at a box whose size
// runs past it (a cut or broken file: what came before still counts).
class Boxes {
public:
    explicit Boxes(std::string_view data) : data_(data) {}
    bool Next(std::string_view& type, std::string_view& body) {
        if (data_.size() - at_ < 8) return false;
        std::uint64_t size = Be32(data_, at_);
        std::size_t header = 8;
        if (size == 1) {
            if (data_.size() - at_ < 16) return false;
            size = std::uint64_t(Be32(data_, at_ + 8)) << 32 | Be32(data_, at_ + 12);
            header = 16;
        } else if (size == 0) {
            size = data_.size() - at_;  // to the end
        }
        if (size < header || size > data_.size() - at_) return false;
        type = data_.substr(at_ + 4, 4);
        body = data_.substr(at_ + header, std::size_t(size) - header);
        at_ += std::size_t(size);
        return true;
    }
    // The first box of that type, if any.
    static bool Find(std::string_view data, std::string_view want, std::string_view& body) {
        Boxes boxes(data);
        std::string_view type;
        while (boxes.Next(type, body))
            if (type == want) return true;
        return false;
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

struct Track {
    bool video = false;
    int width = 0, height = 0;
    std::uint32_t timescale = 0;
    std::int64_t samples = -1;
    std::uint64_t delta = 0;  // the duration most samples have, in timescale units
};

// One 'trak' box: its handler, timescale, first sample entry's picture size, sample count and
// the sample duration that most of its samples share.
Track ReadTrack(std::string_view trak) {
    Track t;
    std::string_view mdia, body;
    if (Boxes::Find(trak, "tkhd", body) && body.size() >= 84) {
        // The display size closes the box as 16.16 fixed point.
        t.width = int(Be32(body, body.size() - 8) >> 16);
        t.height = int(Be32(body, body.size() - 4) >> 16);
    }
    if (!Boxes::Find(trak, "mdia", mdia)) return t;
    if (Boxes::Find(mdia, "hdlr", body) && body.size() >= 12) t.video = body.substr(8, 4) == "vide";
    if (Boxes::Find(mdia, "mdhd", body) && body.size() >= 4) {
        const bool wide = std::uint8_t(body[0]) == 1;  // version 1: 64-bit times
        const std::size_t at = wide ? 20 : 12;
        if (body.size() >= at + 4) t.timescale = Be32(body, at);
    }
    std::string_view minf, stbl;
    if (!Boxes::Find(mdia, "minf", minf) || !Boxes::Find(minf, "stbl", stbl)) return t;
    // The first visual sample entry (after the box's version and entry count): its size and
    // type, 24 bytes reserved and predefined, then the picture's size.
    if (Boxes::Find(stbl, "stsd", body) && body.size() >= 8 + 8 + 24 + 4 && Be32(body, 4) > 0) {
        const std::size_t at = 8 + 8 + 24;
        const int w = Be16(body, at), h = Be16(body, at + 2);
        if (w > 0 && h > 0) {
            t.width = w;
            t.height = h;
        }
    }
    if ((Boxes::Find(stbl, "stsz", body) || Boxes::Find(stbl, "stz2", body)) && body.size() >= 12)
        t.samples = Be32(body, 8);
    if (Boxes::Find(stbl, "stts", body) && body.size() >= 8) {
        const std::uint32_t entries = Be32(body, 4);
        std::uint64_t most = 0;
        for (std::uint32_t i = 0; i < entries && 8 + std::size_t(i) * 8 + 8 <= body.size(); ++i) {
            const std::uint32_t count = Be32(body, 8 + std::size_t(i) * 8);
            const std::uint32_t delta = Be32(body, 12 + std::size_t(i) * 8);
            if (count > most && delta > 0) {
                most = count;
                t.delta = delta;
            }
        }
    }
    return t;
}

}  // namespace

bool ParseClipHeader(std::string_view bytes, const std::string& path, ClipHeader& out, std::string& error) {
    out = ClipHeader();
    std::string_view moov;
    if (!Boxes::Find(bytes, "moov", moov)) {
        error = path + ": not an MP4 clip (no movie header)";
        return false;
    }
    Boxes traks(moov);
    std::string_view type, body;
    while (traks.Next(type, body)) {
        if (type != "trak") continue;
        const Track t = ReadTrack(body);
        if (!t.video) continue;
        if (t.width <= 0 || t.height <= 0) {
            error = path + ": the video has no size";
            return false;
        }
        if (t.width > kClipMaxSide || t.height > kClipMaxSide) {
            error = path + ": the picture is " + std::to_string(t.width) + " x " + std::to_string(t.height) +
                    ", larger than the " + std::to_string(kClipMaxSide) + " x " + std::to_string(kClipMaxSide) +
                    " a clip may have";
            return false;
        }
        if (t.samples > kClipMaxFrames) {
            error = path + ": " + std::to_string(t.samples) + " frames, more than the " + std::to_string(kClipMaxFrames) +
                    " a clip may have";
            return false;
        }
        if (t.samples <= 0) {
            error = path + ": no frames";
            return false;
        }
        out.width = t.width;
        out.height = t.height;
        out.frames = int(t.samples);
        if (t.timescale > 0 && t.delta > 0) out.frameRate = double(t.timescale) / double(t.delta);
        return true;
    }
    error = path + ": no video stream";
    return false;
}

bool ReadClipHeader(const std::string& path, ClipHeader& out, std::string& error) {
    out = ClipHeader();
    std::string bytes;
    if (platform::ReadExternalFile(path, kClipMaxFileBytes, bytes, error) != platform::ReadStatus::Ok) return false;
    if (bytes.empty()) {
        error = path + ": the file is empty";
        return false;
    }
    return ParseClipHeader(bytes, path, out, error);
}

}  // namespace engine
