#pragma once
// Scene-file codecs for the picture references of interface widgets: a sprite or texture is
// written by its asset name and found through the scene's asset providers ("sprite", "texture").
// The guards let the renderer own these codecs instead, should it declare them first.
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

namespace detail {
// nullptr for a JSON null; throws LoadError for anything but a known asset name.
inline void* LoadNamedAsset(const Json& j, LoadContext& ctx, const char* kind) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw LoadError(std::string("expected a ") + kind + " name or null");
    std::string name = j.get<std::string>();
    void* asset = ctx.FindAsset(kind, name);
    if (!asset) throw LoadError(std::string("no ") + kind + " named \"" + name + "\"");
    return asset;
}
}  // namespace detail

#ifndef ENGINE_SPRITE_FIELD_CODEC
#define ENGINE_SPRITE_FIELD_CODEC
template <> struct FieldCodec<const Sprite*> {
    static Json Save(const Sprite* v) { return v ? Json(v->name) : Json(nullptr); }
    static void Load(const Json& j, const Sprite*& v, LoadContext& ctx) {
        v = static_cast<const Sprite*>(detail::LoadNamedAsset(j, ctx, "sprite"));
    }
};
#endif

#ifndef ENGINE_TEXTURE_FIELD_CODEC
#define ENGINE_TEXTURE_FIELD_CODEC
template <> struct FieldCodec<const Texture*> {
    static Json Save(const Texture* v) { return v ? Json(v->name()) : Json(nullptr); }
    static void Load(const Json& j, const Texture*& v, LoadContext& ctx) {
        v = static_cast<const Texture*>(detail::LoadNamedAsset(j, ctx, "texture"));
    }
};
#endif

}  // namespace engine
