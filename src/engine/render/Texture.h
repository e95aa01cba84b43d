#pragma once
// A picture in memory (RGBA, 8 bits a channel, rows bottom to top as GL expects). The GL
// backend uploads it on first use and again after MarkDirty(); headless runs never upload.
// A picture read from a PNG file is decoded when first read or uploaded, and while unchanged gives
// up its pixels once uploaded (the GL texture holds them); reading them again, or another upload,
// decodes the file anew.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Brings a texture's pixels up to date just before it is drawn (a playing video). Only pictures
// that are drawn on screen ask, so a hidden or headless one costs nothing.
class TextureSource {
public:
    virtual void PrepareForDraw() = 0;

protected:
    ~TextureSource() = default;
};

class Texture {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color(1.f));
    // A copy holds the same pixels but no GL texture of its own yet.
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);
    Texture(Texture&& other) noexcept;  // takes the GL texture along
    Texture& operator=(Texture&& other) noexcept;
    ~Texture();  // frees the GL texture, if one was made
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    void Resize(int width, int height, Color fill = Color(0.f));
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Writable pixels: the picture no longer matches its file and keeps them from now on.
    std::uint8_t* data();
    const std::uint8_t* data() const;
    void MarkDirty() { ++revision_; }
    std::uint64_t revision() const { return revision_; }

    bool filterLinear = true;
    bool repeat = false;

    // PNG files through stb_image; rows are flipped to bottom-to-top. Empty on error. Only the
    // header is read here: the pixels are decoded on first use (a read or an upload).
    static bool LoadPNG(const std::string& path, Texture& out, std::string& error);
    static constexpr int kMaxSide = 8192;  // a larger side is refused

    // Frees the pixels of a picture that can decode them again from its file (see above).
    void ReleasePixels() const;
    // Off in a process that draws nothing (the solver): a picture read from a PNG file gives up
    // its pixels as soon as it is read and decodes them again only if they are asked for.
    static void SetKeepFilePixels(bool keep);
    bool canReloadPixels() const { return !sourcePath_.empty(); }
    bool holdsPixels() const { return !released_; }

    // Asked by the interface before drawing this texture on screen; never copied or moved along.
    TextureSource* source = nullptr;
    void PrepareForDraw() const {
        if (source) source->PrepareForDraw();
    }

    // Backend slot (GL texture name and the revision it holds).
    mutable std::uint32_t gpuHandle = 0;
    mutable std::uint64_t gpuRevision = 0;
    mutable std::uint32_t gpuGeneration = 0;  // which GL device made gpuHandle
    mutable bool gpuCoverage = false;  // gpuHandle holds the alpha channel alone

private:
    int width_ = 0, height_ = 0;
    std::string name_;
    std::string sourcePath_;  // the PNG file the pixels are, while unchanged
    void EnsurePixels() const;
    mutable std::vector<std::uint8_t> pixels_;
    mutable bool released_ = false;
    std::uint64_t revision_ = 1;
};

// A rectangle of a texture (pixels of the texture, origin bottom left), for images and sprite renderers.
struct Sprite {
    std::string name;
    const Texture* texture = nullptr;
    Vec2 rectMin{0.f}, rectMax{0.f};  // pixels; both 0: the whole texture
    Vec2 pivot{0.5f};
    float pixelsPerUnit = 100.f;
    // Nine-slice borders in pixels (left, bottom, right, top); zero: stretched whole.
    Vec4 border{0.f};
};

// Scene files name textures and sprites; they are looked up in the asset store.
template <> struct FieldCodec<Texture*> {
    static Json Save(const Texture* t);
    static void Load(const Json& j, Texture*& v, LoadContext& ctx);
};
template <> struct FieldCodec<const Texture*> {
    static Json Save(const Texture* t);
    static void Load(const Json& j, const Texture*& v, LoadContext& ctx);
};
template <> struct FieldCodec<Sprite*> {
    static Json Save(const Sprite* s);
    static void Load(const Json& j, Sprite*& v, LoadContext& ctx);
};

}  // namespace engine
