#pragma once
// A shader plus named property values. Copying a material copies its values; renderers make such
// copies for themselves on first access, so recolouring one object never changes another that
// shares the asset.
//
//   Material m(Shader::Find("Stylized"));
//   m.SetColor("_EmissionColor", Color(2.1f, 0.49f, 0.49f, 0.f));
//   m.SetFloat("_OutlineWidth", 3.f);
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;
class RenderTexture;

class Material {
public:
    struct Value {
        int id = -1;  // Shader::PropertyToID
        Shader::PropertyType type = Shader::PropertyType::Float;
        Vec4 vector{0.f};
        Mat4 matrix{1.f};
        const Texture* texture = nullptr;
        RenderTexture* renderTexture = nullptr;
        Vec4 textureST{1.f, 1.f, 0.f, 0.f};  // scale (xy) and offset (zw) of a texture
    };

    Material();  // "Stylized"
    explicit Material(const Shader* shader);
    explicit Material(std::string_view shaderName);  // unknown names fall back to "Stylized"
    Material(const Material& other);                 // same values; name gets " (Instance)"
    Material& operator=(const Material& other);
    Material(Material&& other) noexcept = default;  // keeps the name as it is
    Material& operator=(Material&& other) noexcept = default;
    ~Material() = default;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const Shader* shader() const { return shader_; }
    // Properties the new shader declares and this material lacks get the shader's defaults.
    void SetShader(const Shader* shader);
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }  // -1: the shader's

    bool HasProperty(std::string_view name) const { return Find(Shader::PropertyToID(name)) != nullptr; }

    // Absent properties read as zero (colours as transparent black) and identity matrices.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& c);
    Vec4 GetVector(std::string_view name) const { return GetColor(name); }
    void SetVector(std::string_view name, const Vec4& v);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    int GetInt(std::string_view name) const { return int(GetFloat(name)); }
    void SetInt(std::string_view name, int v) { SetFloat(name, float(v)); }
    Mat4 GetMatrix(std::string_view name) const;
    void SetMatrix(std::string_view name, const Mat4& m);
    const Texture* GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, const Texture* t);
    void SetTexture(std::string_view name, RenderTexture* rt);
    void SetTextureScale(std::string_view name, Vec2 scale);
    void SetTextureOffset(std::string_view name, Vec2 offset);

    // "_Color" and "_MainTex" shorthands.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    const Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(const Texture* t) { SetTexture("_MainTex", t); }

    void CopyPropertiesFrom(const Material& other);

    const std::vector<Value>& values() const { return values_; }
    const Value* Find(int id) const;
    // Bumped on every change (the backend re-sends uniforms when it changes).
    std::uint64_t revision() const { return revision_; }

private:
    Value& Slot(int id, Shader::PropertyType type);
    void AddDefaults();

    const Shader* shader_ = nullptr;
    std::string name_;
    std::vector<Value> values_;
    int renderQueue_ = -1;
    std::uint64_t revision_ = 1;
};

// Scene files name materials; they are looked up in the asset store.
template <> struct FieldCodec<Material*> {
    static Json Save(const Material* m);
    static void Load(const Json& j, Material*& v, LoadContext& ctx);
};

}  // namespace engine
