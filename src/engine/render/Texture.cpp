/*
 * Holds a picture's pixels and decides when they are in memory, read again from the file, or given
 * up. Loading a PNG reads just its header and marks the pixels released; reads, writes and copies
 * then go through EnsurePixels, which decodes the file on demand. The file path is the link that
 * makes this possible: writing pixels or resizing clears it, and from then on the pixels in memory
 * are the sole copy. The codecs at the end store textures and sprites by name and look them up
 * again on load.
 */
#include "engine/render/Texture.h"
#include "engine/platform/StartupTimings.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "engine/platform/Log.h"
#include "engine/render/Assets.h"
#include "engine/render/gl/GLDevice.h"

namespace engine {

namespace {
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, cut to 255. The
// clamp keeps the cast within a byte.
std::uint8_t ToByte(float v) { return std::uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
std::atomic<bool> g_keepFilePixels{true};
}  // namespace

void Texture::SetKeepFilePixels(bool keep) { g_keepFilePixels = keep; }

Texture::Texture(int width, int height, Color fill) { Resize(width, height, fill); }

Texture::Texture(const Texture& other)
    : filterLinear(other.filterLinear), repeat(other.repeat), width_(other.width_), height_(other.height_),
      name_(other.name_), sourcePath_(other.sourcePath_) {
    // Decodes a released source first, or the copy would get an empty buffer with a non-zero size.
    other.EnsurePixels();
    pixels_ = other.pixels_;
}

Texture& Texture::operator=(const Texture& other) {
    if (this == &other) return *this;
    filterLinear = other.filterLinear;
    repeat = other.repeat;
    width_ = other.width_;
    height_ = other.height_;
    name_ = other.name_;
    sourcePath_ = other.sourcePath_;
    other.EnsurePixels();
    pixels_ = other.pixels_;
    released_ = false;
    // This texture keeps its own GL handle, so the new revision is what gets the copied pixels
    // uploaded.
    MarkDirty();
    return *this;
}

Texture::Texture(Texture&& other) noexcept
    : filterLinear(other.filterLinear), repeat(other.repeat), gpuHandle(other.gpuHandle),
      gpuRevision(other.gpuRevision), gpuGeneration(other.gpuGeneration), gpuCoverage(other.gpuCoverage),
      width_(other.width_),
      height_(other.height_), name_(std::move(other.name_)), sourcePath_(std::move(other.sourcePath_)),
      pixels_(std::move(other.pixels_)), released_(other.released_), revision_(other.revision_) {
    // The moved-from texture has lost its path and size, so it must not look released, or a later
    // read would try to decode.
    other.released_ = false;
    // Ownership of the GL texture has passed on; a zero handle stops the other destructor from
    // freeing it.
    other.gpuHandle = 0;
    other.gpuRevision = 0;
    other.width_ = other.height_ = 0;
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this == &other) return *this;
    // Must run before gpuHandle is overwritten below, while it still names this texture's own GL
    // object.
    if (GLDevice* d = GLDevice::Current()) d->ReleaseTexture(*this);
    filterLinear = other.filterLinear;
    repeat = other.repeat;
    gpuHandle = other.gpuHandle;
    gpuGeneration = other.gpuGeneration;
    width_ = other.width_;
    height_ = other.height_;
    name_ = std::move(other.name_);
    sourcePath_ = std::move(other.sourcePath_);
    pixels_ = std::move(other.pixels_);
    released_ = other.released_;
    other.released_ = false;
    // A new revision: whatever the GL texture holds is re-sent.
    ++revision_;
    gpuRevision = 0;
    other.gpuHandle = 0;
    other.gpuRevision = 0;
    other.width_ = other.height_ = 0;
    return *this;
}

Texture::~Texture() {
    if (gpuHandle)
        if (GLDevice* d = GLDevice::Current()) d->ReleaseTexture(*this);
}

// Discards the old contents: the whole buffer is refilled. Negative sides count as 0, which leaves
// no pixels.
void Texture::Resize(int width, int height, Color fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    sourcePath_.clear();
    released_ = false;
    pixels_.resize(std::size_t(width_) * std::size_t(height_) * 4);
    std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
    MarkDirty();
}

std::uint8_t* Texture::data() {
    // Decoding needs the path, so this comes before the path is cleared.
    EnsurePixels();
    sourcePath_.clear();
    return pixels_.data();
}

const std::uint8_t* Texture::data() const {
    EnsurePixels();
    return pixels_.data();
}

void Texture::ReleasePixels() const {
    // Without a path the pixels could not be restored, so they stay.
    if (sourcePath_.empty() || released_) return;
    timings::CountBytes("pictures' pixels freed", (long long)pixels_.size());
    // Swapping with an empty vector returns the memory; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(pixels_);
    released_ = true;
}

namespace {
// The PNG file as bottom-to-top RGBA rows; false if it cannot be read.
bool DecodePNG(const std::string& path, std::vector<std::uint8_t>& pixels, int& w, int& h, std::string& error) {
    int channels = 0;
    // The final 4 asks stb for RGBA whatever the file holds, so the row size below is always w * 4
    // bytes.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = path + ": " + (why ? why : "cannot be read");
        return false;
    }
    pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    // stb gives the top row first; textures keep rows bottom to top.
    const std::size_t row = std::size_t(w) * 4;
    // With h = 3, file row 0 lands in row 2, row 1 stays, and row 2 lands in row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + std::size_t(h - 1 - y) * row, data + std::size_t(y) * row, row);
    stbi_image_free(data);
    return true;
}
}  // namespace

void Texture::EnsurePixels() const {
    if (!released_) return;
    // Cleared before decoding, so a failed file is reported once and not tried again on each read.
    released_ = false;
    std::string error;
    int w = 0, h = 0;
    // The size must still match, since width_ and height_ were given out from the header and index
    // the buffer. A file that decodes at another size leaves error empty, and the message is then
    // built from both sizes.
    if (DecodePNG(sourcePath_, pixels_, w, h, error) && w == width_ && h == height_) return;
    // The file is gone or has changed since: the picture keeps its size, cleared.
    if (error.empty()) error = sourcePath_ + ": now " + std::to_string(w) + "x" + std::to_string(h) + ", was " +
                               std::to_string(width_) + "x" + std::to_string(height_);
    log::Warning("picture \"" + name_ + "\" cannot be decoded: " + error);
    pixels_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0);
}

// Points outside are ignored without decoding. The revision is not changed here, so call
// MarkDirty() after a batch of writes to have them uploaded.
void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    EnsurePixels();
    sourcePath_.clear();
    // Four bytes a pixel, row by row from the bottom: at width 4, pixel (1, 2) starts at byte (2 *
    // 4 + 1) * 4 = 36.
    std::uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

// Unlike SetPixel this keeps the path, so the pixels can still be released afterwards. Points
// outside read as zero.
Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0.f);
    EnsurePixels();
    const std::uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

bool Texture::LoadPNG(const std::string& path, Texture& out, std::string& error) {
    timings::Scope timing(timings::kPictures);
    // Only the header: the pixels are decoded when first read or drawn, so a picture that is
    // never shown costs its file's name and size alone.
    int w = 0, h = 0, channels = 0;
    // Reset first, so a failure leaves an empty texture. This also drops the name and filter
    // settings, so set those after loading.
    out = Texture();
    if (!stbi_info(path.c_str(), &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        error = path + ": " + (why ? why : "cannot be read");
        return false;
    }
    // Checked before any pixel memory is taken: the largest accepted picture, 8192 x 8192, needs
    // 256 MiB once decoded.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = path + ": " + std::to_string(w) + "x" + std::to_string(h) + " is not a picture size this game draws";
        return false;
    }
    out.width_ = w;
    out.height_ = h;
    out.sourcePath_ = path;
    // Size known, pixels absent: this state makes the first EnsurePixels decode the file.
    out.released_ = true;
    out.MarkDirty();
    if (!g_keepFilePixels) out.ReleasePixels();
    return true;
}

// ---- scene file codecs --------------------------------------------------------------------

namespace {
// Assets of the load context win over the global store. The result is cast from void* unchecked,
// so kind must name the type T. JSON null is a valid empty reference; a wrong type or unknown name
// throws LoadError.
template <class T> T* FindNamed(const Json& j, LoadContext& ctx, const char* kind) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw LoadError(std::string("expected a ") + kind + " name or null");
    std::string name = j.get<std::string>();
    void* found = ctx.FindAsset(kind, name);
    if (!found) found = Assets::Current().Find(kind, name);
    if (!found) throw LoadError(std::string("no ") + kind + " \"" + name + "\"");
    return static_cast<T*>(found);
}
}  // namespace

// Only the name is written, so an asset with that name must be findable when the scene is loaded.
Json FieldCodec<Texture*>::Save(const Texture* t) { return t ? Json(t->name()) : Json(nullptr); }
void FieldCodec<Texture*>::Load(const Json& j, Texture*& v, LoadContext& ctx) {
    v = FindNamed<Texture>(j, ctx, "texture");
}
Json FieldCodec<const Texture*>::Save(const Texture* t) { return t ? Json(t->name()) : Json(nullptr); }
void FieldCodec<const Texture*>::Load(const Json& j, const Texture*& v, LoadContext& ctx) {
    v = FindNamed<Texture>(j, ctx, "texture");
}
Json FieldCodec<Sprite*>::Save(const Sprite* s) { return s ? Json(s->name) : Json(nullptr); }
void FieldCodec<Sprite*>::Load(const Json& j, Sprite*& v, LoadContext& ctx) {
    v = FindNamed<Sprite>(j, ctx, "sprite");
}

}  // namespace engine
