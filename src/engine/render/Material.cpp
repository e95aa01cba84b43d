/*
 * Stores a shader with a flat list of property values keyed by integer id, and loads and saves
 * material references by name. Property setters go through Slot, which finds or adds the entry and
 * takes a new revision; getters go through Find and fall back to a neutral value. Constructors and
 * SetShader fill in the shader's declared defaults, so the shader must be set before AddDefaults
 * runs.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/core/World.h"
#include "engine/render/Assets.h"

namespace engine {

namespace {
// Revisions are unique across materials, so a (material, revision) pair never repeats even
// when a freed material's address is reused.
std::uint64_t NextRevision() {
    // The first value handed out is 2, so it never equals the field's initial 1.
    static std::atomic<std::uint64_t> counter{1};
    return ++counter;
}
const Shader* DefaultShader() { return Shader::Find("Stylized"); }
}  // namespace

Material::Material() : Material(DefaultShader()) {}

Material::Material(const Shader* shader) : shader_(shader ? shader : DefaultShader()) {
    AddDefaults();
    revision_ = NextRevision();
}

Material::Material(std::string_view shaderName) : Material(Shader::Find(shaderName)) {}

// Texture pointers are copied, not the textures, so both materials refer to the same ones.
Material::Material(const Material& other)
    : shader_(other.shader_), name_(other.name_), values_(other.values_), renderQueue_(other.renderQueue_) {
    // Checked first so copies of copies do not stack suffixes: "Red" gives "Red (Instance)", and
    // copying that keeps the name. Unnamed materials stay unnamed.
    if (!name_.empty() && !name_.ends_with(" (Instance)")) name_ += " (Instance)";
    revision_ = NextRevision();
}

Material& Material::operator=(const Material& other) {
    if (this == &other) return *this;
    shader_ = other.shader_;
    // Taken unchanged, unlike in the copy constructor.
    name_ = other.name_;
    values_ = other.values_;
    renderQueue_ = other.renderQueue_;
    revision_ = NextRevision();
    return *this;
}

void Material::AddDefaults() {
    for (const auto& p : shader_->desc().properties) {
        int id = Shader::PropertyToID(p.name);
        // Values already present win, so those set earlier survive a change of shader.
        if (Find(id)) continue;
        Value v;
        v.id = id;
        v.type = p.type;
        v.vector = p.value;
        v.matrix = p.matrix;
        values_.push_back(v);
    }
}

void Material::SetShader(const Shader* shader) {
    shader_ = shader ? shader : DefaultShader();
    AddDefaults();
    revision_ = NextRevision();
}

// The pointer aims into values_, so adding a property can invalidate it.
const Material::Value* Material::Find(int id) const {
    for (const auto& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

// Finds the entry for id or appends one, and sets its type while leaving its other members alone.
// The revision changes before the caller writes, even if the same value is stored again. Use the
// reference at once: a later call may grow values_ and move the entries.
Material::Value& Material::Slot(int id, Shader::PropertyType type) {
    revision_ = NextRevision();
    for (auto& v : values_)
        if (v.id == id) {
            v.type = type;
            return v;
        }
    Value v;
    v.id = id;
    v.type = type;
    values_.push_back(v);
    return values_.back();
}

Color Material::GetColor(std::string_view name) const {
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? v->vector : Color(0.f);
}
void Material::SetColor(std::string_view name, const Color& c) {
    Slot(Shader::PropertyToID(name), Shader::PropertyType::Vector).vector = c;
}
void Material::SetVector(std::string_view name, const Vec4& v) { SetColor(name, v); }

float Material::GetFloat(std::string_view name) const {
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? v->vector.x : 0.f;
}
void Material::SetFloat(std::string_view name, float f) {
    // Shares the vector member with colours, so GetColor on a float of 3 reads (3, 0, 0, 0).
    Slot(Shader::PropertyToID(name), Shader::PropertyType::Float).vector = Vec4(f, 0.f, 0.f, 0.f);
}

Mat4 Material::GetMatrix(std::string_view name) const {
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? v->matrix : Mat4(1.f);
}
void Material::SetMatrix(std::string_view name, const Mat4& m) {
    Slot(Shader::PropertyToID(name), Shader::PropertyType::Matrix).matrix = m;
}

const Texture* Material::GetTexture(std::string_view name) const {
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? v->texture : nullptr;
}
// The two overloads clear each other's pointer, so at most one source is set. After the
// RenderTexture overload, GetTexture returns nullptr.
void Material::SetTexture(std::string_view name, const Texture* t) {
    Value& v = Slot(Shader::PropertyToID(name), Shader::PropertyType::Texture);
    v.texture = t;
    v.renderTexture = nullptr;
}
void Material::SetTexture(std::string_view name, RenderTexture* rt) {
    Value& v = Slot(Shader::PropertyToID(name), Shader::PropertyType::Texture);
    v.texture = nullptr;
    v.renderTexture = rt;
}
// Adds the entry if needed, so scale and offset may be set before the texture; SetTexture leaves
// textureST as it is.
void Material::SetTextureScale(std::string_view name, Vec2 scale) {
    Value& v = Slot(Shader::PropertyToID(name), Shader::PropertyType::Texture);
    v.textureST.x = scale.x;
    v.textureST.y = scale.y;
}
void Material::SetTextureOffset(std::string_view name, Vec2 offset) {
    Value& v = Slot(Shader::PropertyToID(name), Shader::PropertyType::Texture);
    v.textureST.z = offset.x;
    v.textureST.w = offset.y;
}

// Overwrites or adds each property of other, textures and their scale and offset included.
// Properties only this material has stay, as do its shader, name and render queue.
void Material::CopyPropertiesFrom(const Material& other) {
    for (const auto& v : other.values_) {
        Value& mine = Slot(v.id, v.type);
        mine = v;
    }
}

// ---- scene file codec ---------------------------------------------------------------------

Json FieldCodec<Material*>::Save(const Material* m) { return m ? Json(m->name()) : Json(nullptr); }

void FieldCodec<Material*>::Load(const Json& j, Material*& v, LoadContext& ctx) {
    // Cleared first, so the field is null if an error is thrown below.
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected a material name or null");
    std::string name = j.get<std::string>();
    // The load context's own assets take precedence over a material of the same name in the asset
    // store. The result is cast from void*, so whatever is stored under "material" must be a
    // Material*.
    void* found = ctx.FindAsset("material", name);
    if (!found) found = Assets::Current().FindMaterial(name);
    if (!found) throw LoadError("no material \"" + name + "\"");
    v = static_cast<Material*>(found);
}

}  // namespace engine
