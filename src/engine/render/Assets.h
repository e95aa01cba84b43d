#pragma once
// The world's named render assets (materials, textures, sprites, meshes), owned for the world's
// lifetime. Lookups by name load on first use from the asset directory:
//   materials  <dir>/materials/<name>.json   {"shader": "Stylized",
//                                             "properties": {"_Color": "#FF8040", "_FlatRimSize": 0.2,
//                                                            "_MainTex": "checker"},
//                                             "renderQueue": 2000}   (renderQueue optional)
//   textures   <dir>/textures/<name>.png, or a built-in: "white", "black", "particle" (soft dot),
//              "checker"
//   sprites    a sprite added by name, else the whole texture of that name
//   meshes     a built-in shape (Mesh.h), else <dir>/meshes/<name>.json:
//              {"parts": [{"shape": "Cube", "position": [0,1,0], "rotation": [0,0,0],
//                          "scale": [1,1,1], "submesh": 0}, ...]}
// Property values in material files: a number is a float, [r,g,b(,a)] or "#RRGGBB(AA)" a colour,
// "@Name" the colour of that name in the palette, any other text a texture name, a list of 16
// numbers a matrix (column by column); "<texture>_ST": [scale x, scale y, offset x, offset y]
// tiles a texture. The palette, <dir>/materials/palette.json {"colors": {"Name": [r,g,b,a]}},
// holds the colours several materials share, written once (read on the first "@" asked for).
// Built-in materials (when no file of that name exists): "Default" (white "Stylized"),
// "Default-Particle", "Default-Sprite", "Default-Trail", "Default-Sky".
//
// The directory: SetDirectory() if the application called it, else $STEPBACK_ASSETS, else "assets".
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

class Assets : public Subsystem {
public:
    Assets() = default;
    ~Assets() override;

    // The store of `world`, added if it has none yet.
    static Assets& Of(World& world);
    static Assets& Current() { return Of(World::Current()); }

    static void SetDirectory(std::string dir);
    static std::string Directory();
    // Pictures drawn at build time live outside the asset folder: a texture is looked up there
    // first (<dir>/<name>.png), then under <asset dir>/textures. Empty: only the asset folder.
    static void SetTextureDirectory(std::string dir);
    static std::string TextureDirectory();

    // nullptr when unknown (a broken file logs its error once).
    Material* FindMaterial(std::string_view name);
    Texture* FindTexture(std::string_view name);
    // True when the texture is in the store already (nothing is loaded).
    bool HasTexture(std::string_view name) const { return textures_.find(name) != textures_.end(); }
    Sprite* FindSprite(std::string_view name);
    const Mesh* FindMesh(std::string_view name);
    // A mesh this world may change: a stored one, or a copy of the built-in kept in the store.
    Mesh* FindEditableMesh(std::string_view name);

    // Adds or replaces; returns the stored object. Pointers handed out before stay valid for
    // additions under new names; a replaced asset keeps its address.
    Material* AddMaterial(std::string name, Material material);
    Texture* AddTexture(std::string name, Texture texture);
    Sprite* AddSprite(std::string name, Sprite sprite);
    Mesh* AddMesh(std::string name, Mesh mesh);
    // Every stored picture read from a file gives up the pixels it still holds: those never
    // uploaded (the uploaded ones have already). They decode again when next read or drawn.
    void ReleaseFilePixels();

    // A kind as scene files name it ("material", "texture", "sprite", "mesh"); nullptr if unknown.
    void* Find(std::string_view kind, std::string_view name);

    // Parses a material file's content. False with a message on bad content.
    bool ParseMaterial(const Json& j, Material& out, std::string& error);
    // A file of several materials: {"materials": {"Name": {...}, ...}}. Used for scene asset lists.
    bool LoadMaterialFile(const std::string& path, std::string& error);
    bool ParseMesh(const Json& j, Mesh& out, std::string& error);

private:
    template <class T> using Store = std::map<std::string, std::unique_ptr<T>, std::less<>>;
    Material* BuiltinMaterial(std::string_view name);
    Store<Material> materials_;
    Store<Texture> textures_;
    Store<Sprite> sprites_;
    Store<Mesh> meshes_;
    std::map<std::string, bool, std::less<>> failed_;  // "kind:name" that did not load
    bool PaletteColor(std::string_view name, Vec4& out, std::string& error);
    std::map<std::string, Vec4, std::less<>> palette_;
    bool paletteRead_ = false;
    std::string paletteFile_;
    std::string paletteError_;
};

}  // namespace engine
