/*
 * Finds a world's materials, textures, sprites and meshes by name, loading them on first use and
 * keeping them in one owning map per kind. A lookup tries its map first, then files and built-ins
 * in an order that differs by kind, and a name that fails is remembered so that the disk is not
 * tried again for it. Parsing can lead back into lookups: a material fetches its textures and
 * palette colours while it is being read. The two directory settings are shared by the whole
 * process and need to be set before the first lookup, because neither stored assets nor failures
 * are looked up afresh when they change.
 */
#include "engine/render/Assets.h"

#include <limits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {

// The string is built on the first call, so SetDirectory can be called even from another file's
// static initialiser. All worlds share it.
std::string& DirectorySetting() {
    static std::string dir;
    return dir;
}

std::string& TextureDirectorySetting() {
    static std::string dir;
    return dir;
}

// `missing` separates a file that cannot be opened from one that opens but does not parse. The
// callers depend on that: a missing file lets them go on quietly to a built-in or a plain nullptr,
// while bad JSON is reported. `out` is assigned only after a successful parse.
bool ReadJsonFile(const std::string& path, Json& out, std::string& error, bool& missing) {
    missing = false;
    std::ifstream in(path);
    if (!in) {
        missing = true;
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        out = Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

// `ok` tells an unknown name apart from a real picture, since the returned Texture is an empty one
// in that case.
Texture MakeBuiltinTexture(std::string_view name, bool& ok) {
    ok = true;
    if (name == "white") return Texture(4, 4, Color(1.f));
    if (name == "black") return Texture(4, 4, Color(0.f, 0.f, 0.f, 1.f));
    if (name == "particle") {
        // A soft round dot: full in the middle, fading to nothing at the rim.
        const int n = 64;
        Texture t(n, n, Color(0.f));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Maps the pixel's centre to -1..1, so the dot is symmetric about the middle: x =
                // 0 gives -0.984 and x = 63 gives 0.984. Without the half pixel the dot would sit
                // off centre.
                float dx = (float(x) + 0.5f) / float(n) * 2.f - 1.f;
                float dy = (float(y) + 0.5f) / float(n) * 2.f - 1.f;
                float d = std::sqrt(dx * dx + dy * dy);
                // Corners lie further than 1 from the middle (about 1.39), so the clamp is what
                // keeps their alpha at 0 and not below.
                float a = std::clamp(1.f - d, 0.f, 1.f);
                // Smoothstep: it flattens the fade at both ends, so neither the middle nor the rim
                // shows a crease. 0.5 stays 0.5, while 0.25 drops to about 0.156.
                a = a * a * (3.f - 2.f * a);
                // Only alpha varies and the colour stays white up to the rim, so filtering between
                // neighbouring pixels does not darken the edge.
                t.SetPixel(x, y, Color(1.f, 1.f, 1.f, a));
            }
        return t;
    }
    if (name == "checker") {
        const int n = 64;
        Texture t(n, n, Color(1.f));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Squares are 8 pixels wide: pixel (8, 0) gives 1 + 0 and is dark, (8, 8) gives 1
                // + 1 and is light. There are 8 squares a side, an even number, so the pattern
                // continues without a seam when the texture repeats.
                bool dark = ((x / 8) + (y / 8)) % 2 == 1;
                float v = dark ? 0.9f : 1.f;
                t.SetPixel(x, y, Color(v, v, v, 1.f));
            }
        t.repeat = true;
        return t;
    }
    ok = false;
    return Texture();
}

}  // namespace

Assets::~Assets() = default;

Assets& Assets::Of(World& world) {
    if (auto* a = world.GetSubsystem<Assets>()) return *a;
    return world.AddSubsystem<Assets>();
}

void Assets::SetDirectory(std::string dir) { DirectorySetting() = std::move(dir); }

void Assets::SetTextureDirectory(std::string dir) { TextureDirectorySetting() = std::move(dir); }

std::string Assets::TextureDirectory() { return TextureDirectorySetting(); }

// An empty setting or an empty environment variable counts as not set. The variable is read again
// on each call, so a change affects names not looked up yet.
std::string Assets::Directory() {
    if (!DirectorySetting().empty()) return DirectorySetting();
    if (const char* env = std::getenv("STEPBACK_ASSETS"); env && *env) return env;
    return "assets";
}

// Replacing assigns into the existing object and does not swap the pointer, which is what keeps
// earlier pointers usable. An asset added under a name that failed before is found from then on,
// because lookups check the map before failed_.
Material* Assets::AddMaterial(std::string name, Material material) {
    material.SetName(name);
    auto it = materials_.find(name);
    if (it != materials_.end()) {
        *it->second = material;
        it->second->SetName(name);
        return it->second.get();
    }
    return materials_.emplace(name, std::make_unique<Material>(std::move(material))).first->second.get();
}

// Sprites and materials hold raw pointers to stored textures, so a replacement has to be moved
// into the same object; they then show the new picture without being touched.
Texture* Assets::AddTexture(std::string name, Texture texture) {
    texture.SetName(name);
    auto it = textures_.find(name);
    if (it != textures_.end()) {
        *it->second = std::move(texture);
        return it->second.get();
    }
    return textures_.emplace(name, std::make_unique<Texture>(std::move(texture))).first->second.get();
}

// The map key overrides whatever name the sprite came with, so the two cannot disagree.
Sprite* Assets::AddSprite(std::string name, Sprite sprite) {
    sprite.name = name;
    auto it = sprites_.find(name);
    if (it != sprites_.end()) {
        *it->second = sprite;
        return it->second.get();
    }
    return sprites_.emplace(name, std::make_unique<Sprite>(std::move(sprite))).first->second.get();
}

Mesh* Assets::AddMesh(std::string name, Mesh mesh) {
    mesh.SetName(name);
    auto it = meshes_.find(name);
    if (it != meshes_.end()) {
        *it->second = mesh;
        return it->second.get();
    }
    return meshes_.emplace(name, std::make_unique<Mesh>(std::move(mesh))).first->second.get();
}

// Builds the material on demand and stores it under its own name, so the next FindMaterial finds
// it in the map. Returns nullptr for a name that is not built in.
Material* Assets::BuiltinMaterial(std::string_view name) {
    auto make = [&](const char* shader, const char* texture) {
        Material m(Shader::Find(shader));
        // Goes through FindTexture, so a "particle.png" in the texture folders takes the place of
        // the generated dot.
        if (texture) m.SetTexture("_MainTex", FindTexture(texture));
        return AddMaterial(std::string(name), std::move(m));
    };
    if (name == "Default") return make("Stylized", nullptr);
    if (name == "Default-Particle") return make("Particles/Alpha", "particle");
    if (name == "Default-Sprite") return make("Sprite", nullptr);
    if (name == "Default-Trail") return make("Particles/Alpha", nullptr);
    if (name == "Default-Sky") return make("Sky", nullptr);
    return nullptr;
}

Material* Assets::FindMaterial(std::string_view name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second.get();
    // The prefix keeps kinds apart in the shared failed_ map: a missing texture "stone" must not
    // stop a material "stone" from loading.
    std::string key = "material:" + std::string(name);
    if (failed_.count(key)) return nullptr;
    std::string path = platform::JoinPath(Directory(), "materials/" + std::string(name) + ".json");
    Json j;
    std::string error;
    bool missing = false;
    if (ReadJsonFile(path, j, error, missing)) {
        Material m;
        if (ParseMaterial(j, m, error)) return AddMaterial(std::string(name), std::move(m));
        error = path + ": " + error;
    }
    // A file that exists but is bad ends the lookup here, even if a built-in has the same name, so
    // the mistake is not hidden behind a default look. Only a missing file goes on to the
    // built-ins.
    if (!missing) {
        log::Error("material \"" + std::string(name) + "\" not loaded: " + error);
        failed_[key] = true;
        return nullptr;
    }
    if (Material* b = BuiltinMaterial(name)) return b;
    // A name with neither file nor built-in is recorded without a log line; the caller only sees
    // nullptr.
    failed_[key] = true;
    return nullptr;
}

Texture* Assets::FindTexture(std::string_view name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
    std::string key = "texture:" + std::string(name);
    if (failed_.count(key)) return nullptr;
    std::string path = platform::JoinPath(Directory(), "textures/" + std::string(name) + ".png");
    if (!TextureDirectorySetting().empty()) {
        std::string generated = platform::JoinPath(TextureDirectorySetting(), std::string(name) + ".png");
        // Opening the file serves as the test for its existence. If the generated picture is
        // absent, `path` keeps pointing into the asset folder.
        if (std::ifstream(generated).good()) path = generated;
    }
    Texture t;
    std::string error;
    // As with materials, a picture that exists but does not decode is an error and does not fall
    // back to the built-in of that name.
    if (std::ifstream(path).good()) {
        if (Texture::LoadPNG(path, t, error)) return AddTexture(std::string(name), std::move(t));
        log::Error("texture \"" + std::string(name) + "\" not loaded: " + error);
        failed_[key] = true;
        return nullptr;
    }
    bool ok = false;
    Texture b = MakeBuiltinTexture(name, ok);
    if (ok) return AddTexture(std::string(name), std::move(b));
    failed_[key] = true;
    return nullptr;
}

void Assets::ReleaseFilePixels() {
    // A texture that cannot reload its pixels is skipped, since releasing them would lose the
    // picture for good.
    for (auto& [name, texture] : textures_)
        if (texture->canReloadPixels() && texture->holdsPixels()) texture->ReleasePixels();
}

// Failures need no record here, because FindTexture already remembers them. The sprite made from a
// texture is stored, and its texture pointer stays good because stored textures keep their
// address.
Sprite* Assets::FindSprite(std::string_view name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    Texture* t = FindTexture(name);
    if (!t) return nullptr;
    Sprite s;
    s.texture = t;
    return AddSprite(std::string(name), s);
}

// Built-in shapes come before files, the reverse of materials and textures, so a mesh file named
// like a built-in shape is not read. A mesh stored with AddMesh does come before the built-in. The
// result is const because it may be a built-in that this store does not own.
const Mesh* Assets::FindMesh(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    if (const Mesh* b = Mesh::Builtin(name)) return b;
    std::string key = "mesh:" + std::string(name);
    if (failed_.count(key)) return nullptr;
    std::string path = platform::JoinPath(Directory(), "meshes/" + std::string(name) + ".json");
    Json j;
    std::string error;
    bool missing = false;
    if (ReadJsonFile(path, j, error, missing)) {
        Mesh m;
        if (ParseMesh(j, m, error)) return AddMesh(std::string(name), std::move(m));
        error = path + ": " + error;
    }
    if (!missing) log::Error("mesh \"" + std::string(name) + "\" not loaded: " + error);
    failed_[key] = true;
    return nullptr;
}

// Once a built-in has been copied, FindMesh returns the copy for that name, as the map is checked
// first. Pointers to the built-in handed out earlier still show the unchanged shape, so ask for
// the editable mesh before sharing it.
Mesh* Assets::FindEditableMesh(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    const Mesh* m = FindMesh(name);
    if (!m) return nullptr;
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();  // loaded from a file
    return AddMesh(std::string(name), *m);
}

// The caller must cast the result back to the type that belongs to `kind`. For "mesh" it may be a
// built-in shape not owned by the store, so changes belong in FindEditableMesh.
void* Assets::Find(std::string_view kind, std::string_view name) {
    if (kind == "material") return FindMaterial(name);
    if (kind == "texture") return FindTexture(name);
    if (kind == "sprite") return FindSprite(name);
    if (kind == "mesh") return const_cast<Mesh*>(FindMesh(name));
    return nullptr;
}

// Works on a local material and moves it to `out` only at the end, so a failure leaves `out` as it
// was. Textures and the palette loaded on the way stay in the store even if the material is then
// rejected.
bool Assets::ParseMaterial(const Json& j, Material& out, std::string& error) {
    if (!j.is_object()) {
        error = "expected an object with \"shader\" and \"properties\"";
        return false;
    }
    const Shader* shader = Shader::Find("Stylized");
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) {
            error = "\"shader\": expected a shader name";
            return false;
        }
        std::string sn = j["shader"].get<std::string>();
        shader = Shader::Find(sn);
        if (!shader) {
            error = "\"shader\": unknown shader \"" + sn + "\" (known:";
            for (auto& n : Shader::Names()) error += " \"" + n + "\"";
            error += ")";
            return false;
        }
    }
    Material m(shader);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "shader") continue;
        if (key == "renderQueue") {
            try {
                m.SetRenderQueue(LoadWhole<int>(it.value()));
            } catch (const LoadError& e) {
                error = std::string("\"renderQueue\": ") + e.what();
                return false;
            }
            continue;
        }
        // Unknown keys are refused, so a misspelt "propertys" gives a message and not a material
        // that silently lacks its values.
        if (key != "properties") {
            error = "unknown key \"" + key + "\" (expected \"shader\", \"properties\", \"renderQueue\")";
            return false;
        }
        if (!it.value().is_object()) {
            error = "\"properties\": expected an object of property values";
            return false;
        }
        for (auto p = it.value().begin(); p != it.value().end(); ++p) {
            const std::string& name = p.key();
            const Json& v = p.value();
            // "<texture>_ST": the texture's scale (xy) and offset (zw).
            if (name.size() > 3 && name.ends_with("_ST")) {
                // "_MainTex_ST" becomes "_MainTex". If the shader declares no texture of that
                // name, the entry falls through and is treated as an ordinary property with its
                // full name.
                std::string tex = name.substr(0, name.size() - 3);
                const Shader::Property* texProp = shader->FindProperty(tex);
                if (texProp && texProp->type == Shader::PropertyType::Texture) {
                    if (!v.is_array() || v.size() != 4 || !v[0].is_number() || !v[1].is_number() ||
                        !v[2].is_number() || !v[3].is_number()) {
                        error = "property \"" + name + "\": expected [scale x, scale y, offset x, offset y]";
                        return false;
                    }
                    try {
                        m.SetTextureScale(tex, {LoadFloat(v[0]), LoadFloat(v[1])});
                        m.SetTextureOffset(tex, {LoadFloat(v[2]), LoadFloat(v[3])});
                    } catch (const LoadError& e) {
                        error = "property \"" + name + "\": " + e.what();
                        return false;
                    }
                    continue;
                }
            }
            const Shader::Property* declared = shader->FindProperty(name);
            // Returns false so that each check can set the message and leave the parser in one
            // statement.
            auto fail = [&](const std::string& what) {
                error = "property \"" + name + "\": expected " + what;
                return false;
            };
            using PT = Shader::PropertyType;
            // The shader's declaration decides the type; only an undeclared property is judged by
            // its value. Then 0.2 is a float, "checker" or null a texture, "#FF8040" and "@Name"
            // colours, and a list of 16 a matrix. What remains is tried as a vector.
            PT type;
            if (declared) type = declared->type;
            else if (v.is_number()) type = PT::Float;
            else if (v.is_null() || (v.is_string() && !v.get<std::string>().starts_with("#") &&
                                     !v.get<std::string>().starts_with("@")))
                type = PT::Texture;
            else if (v.is_array() && v.size() == 16) type = PT::Matrix;
            else type = PT::Vector;
            try {
                switch (type) {
                    case PT::Float:
                        if (!v.is_number()) return fail("a number");
                        m.SetFloat(name, LoadFloat(v));
                        break;
                    case PT::Vector: {
                        // Alpha starts at 1, so a colour written as [r, g, b] is opaque. A list of
                        // two numbers is a plain vector and sets the rest to 0: [0.5, 2] gives
                        // (0.5, 2, 0, 0).
                        Vec4 c(0.f, 0.f, 0.f, 1.f);
                        if (v.is_string() && v.get<std::string>().starts_with("@")) {
                            std::string why;
                            // The view points into a temporary string that lives only until this
                            // condition has been evaluated, so PaletteColor must not keep it.
                            if (!PaletteColor(std::string_view(v.get<std::string>()).substr(1), c, why))
                                return fail("a colour of the palette (" + why + ")");
                        } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
                            c = Vec4(LoadFloat(v[0]), LoadFloat(v[1]), 0.f, 0.f);
                        else
                            LoadFloats(v, &c[0], 4, "[r, g, b, a] or \"#RRGGBBAA\"");
                        m.SetColor(name, c);
                        break;
                    }
                    case PT::Matrix: {
                        if (!v.is_array() || v.size() != 16) return fail("16 numbers (column by column)");
                        Mat4 mat(1.f);
                        for (int i = 0; i < 16; ++i) {
                            if (!v[std::size_t(i)].is_number()) return fail("16 numbers (column by column)");
                            // GLM indexes the column first: entry 6 goes to column 1, row 2, and
                            // entries 12 to 14 hold the translation.
                            mat[i / 4][i % 4] = LoadFloat(v[std::size_t(i)]);
                        }
                        m.SetMatrix(name, mat);
                        break;
                    }
                    case PT::Texture: {
                        // Null is a valid value meaning no texture, unlike a name that is not
                        // found, which rejects the material.
                        if (v.is_null()) {
                            m.SetTexture(name, static_cast<const Texture*>(nullptr));
                            break;
                        }
                        if (!v.is_string()) return fail("a texture name or null");
                        Texture* t = FindTexture(v.get<std::string>());
                        if (!t) return fail("a texture name (no texture \"" + v.get<std::string>() + "\")");
                        m.SetTexture(name, t);
                        break;
                    }
                }
            } catch (const LoadError& e) {
                const std::string what = e.what();
                if (what.starts_with("expected ")) return fail(what.substr(std::string("expected ").size()));
                error = "property \"" + name + "\": " + what;
                return false;
            }
        }
    }
    out = std::move(m);
    return true;
}

// The file is read on the first call only, and later calls answer from palette_ or paletteError_.
// A missing or broken palette therefore fails each "@" colour with the same reason, and a
// directory set afterwards has no effect on it.
bool Assets::PaletteColor(std::string_view name, Vec4& out, std::string& error) {
    if (!paletteRead_) {
        // Set before reading, so a failed read is not repeated either.
        paletteRead_ = true;
        const std::string path = platform::JoinPath(Directory(), "materials/palette.json");
        Json j;
        bool missing = false;
        if (!ReadJsonFile(path, j, paletteError_, missing)) {
            // Read once: a broken palette is one reason given to every material that names it.
        } else if (!j.is_object() || !j.contains("colors") || !j["colors"].is_object()) {
            paletteError_ = path + ": expected {\"colors\": {\"Name\": [r, g, b, a], ...}}";
        } else {
            for (auto it = j["colors"].begin(); it != j["colors"].end(); ++it) {
                Vec4 c(0.f, 0.f, 0.f, 1.f);
                try {
                    LoadFloats(it.value(), &c[0], 4, "[r, g, b, a] or \"#RRGGBBAA\"");
                } catch (const LoadError& e) {
                    paletteError_ = path + ": \"" + it.key() + "\": " + e.what();
                    // The palette is taken whole or not at all: one bad colour drops those already
                    // read, and paletteError_ then fails each lookup.
                    palette_.clear();
                    break;
                }
                palette_[it.key()] = c;
            }
            paletteFile_ = path;
        }
    }
    if (!paletteError_.empty()) {
        error = paletteError_;
        return false;
    }
    auto it = palette_.find(name);
    if (it == palette_.end()) {
        error = "no colour \"" + std::string(name) + "\" in " + paletteFile_;
        return false;
    }
    out = it->second;
    return true;
}

// False with an empty `error` means the file is readable JSON but holds no "materials"; false with
// a message means a real failure. Callers need to check both.
bool Assets::LoadMaterialFile(const std::string& path, std::string& error) {
    Json j;
    bool missing = false;
    if (!ReadJsonFile(path, j, error, missing)) return false;
    if (!j.is_object() || !j.contains("materials")) {
        error.clear();  // not a material file
        return false;
    }
    const Json& list = j["materials"];
    if (!list.is_object()) {
        error = path + ": \"materials\": expected an object of named materials";
        return false;
    }
    for (auto it = list.begin(); it != list.end(); ++it) {
        Material m;
        std::string e;
        if (!ParseMaterial(it.value(), m, e)) {
            error = path + ": material \"" + it.key() + "\": " + e;
            // Materials handled before the bad one stay in the store: if the second of three
            // fails, the first is kept and the third is never parsed.
            return false;
        }
        AddMaterial(it.key(), std::move(m));
    }
    return true;
}

// Parts can only be built-in shapes, not other mesh files, so meshes cannot refer to each other in
// a circle. An empty "parts" list succeeds with nothing appended. `out` changes only on success.
bool Assets::ParseMesh(const Json& j, Mesh& out, std::string& error) {
    if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array()) {
        error = "expected {\"parts\": [{\"shape\": \"Cube\", ...}, ...]}";
        return false;
    }
    Mesh m;
    const Json& parts = j["parts"];
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Json& p = parts[i];
        std::string where = "part " + std::to_string(i) + ": ";
        if (!p.is_object() || !p.contains("shape") || !p["shape"].is_string()) {
            error = where + "expected an object with \"shape\"";
            return false;
        }
        std::string shapeName = p["shape"].get<std::string>();
        const Mesh* shape = Mesh::Builtin(shapeName);
        if (!shape) {
            error = where + "unknown shape \"" + shapeName + "\"";
            return false;
        }
        Vec3 pos(0.f), rot(0.f), scale(1.f);
        int submesh = 0;
        try {
            if (p.contains("position")) LoadFloats(p["position"], &pos[0], 3, "[x, y, z]");
            if (p.contains("rotation")) LoadFloats(p["rotation"], &rot[0], 3, "Euler degrees [x, y, z]");
            if (p.contains("scale")) LoadFloats(p["scale"], &scale[0], 3, "[x, y, z]");
        } catch (const LoadError& e) {
            error = where + e.what();
            return false;
        }
        if (p.contains("submesh")) {
            // The range is checked as long long before narrowing to int, so 3000000000 is refused
            // and does not wrap. 2.0 is refused too, as it is not stored as an integer.
            if (!p["submesh"].is_number_integer() || p["submesh"].get<long long>() < 0 ||
                p["submesh"].get<long long>() > std::numeric_limits<int>::max()) {
                error = where + "\"submesh\": expected a whole number from 0";
                return false;
            }
            submesh = p["submesh"].get<int>();
        }
        // Read from the right: scale, then rotate, then move, so the position is not affected by
        // the scale. With scale 2, no rotation and position [0, 1, 0], the point (1, 0, 0) goes to
        // (2, 0, 0) and then (2, 1, 0).
        Mat4 mat = glm::translate(Mat4(1.f), pos) * glm::mat4_cast(EulerToQuat(rot)) * glm::scale(Mat4(1.f), scale);
        m.Append(*shape, mat, submesh);
    }
    out = std::move(m);
    return true;
}

}  // namespace engine
