#pragma once
// The game's layer table (32 layers; unnamed ones can still be used by number) and layer masks.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/core/TypeRegistry.h"

namespace engine {

inline constexpr int kLayerCount = 32;

// -1 when no layer has that name.
int LayerFromName(std::string_view name);
// "" for an unnamed layer or a number outside 0..31.
const char* LayerName(int layer);

struct LayerMask {
    std::uint32_t bits = 0;

    // Unknown names add nothing, so a mask written for a missing layer matches no object.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (bits >> layer & 1u) != 0;
    }
    bool operator==(const LayerMask&) const = default;
};

// Scene files write a mask as a list of layer names (or layer numbers), or as its bits.
template <> struct FieldCodec<LayerMask> {
    static Json Save(const LayerMask& m);
    static void Load(const Json& j, LayerMask& m, LoadContext& ctx);
};

// Reads a layer written as a name or a number 0..31; throws LoadError listing the names.
int LoadLayer(const Json& j);

}  // namespace engine
