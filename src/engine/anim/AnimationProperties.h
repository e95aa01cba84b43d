#pragma once
// What an animation curve can drive, by name.
//
// Built in: "localPosition.x|y|z", "localEulerAngles.x|y|z", "localScale.x|y|z" of the target's
// transform, and "active" (the target is active while the value is at least 0.5). Other modules
// add their own without the animator knowing them, e.g. the interface module:
//
//   engine::AnimationProperties::Register("CanvasGroup.alpha",
//       [](engine::GameObject& o, float a) { if (auto* g = o.GetComponent<CanvasGroup>()) g->alpha = a; },
//       [](const engine::GameObject& o) { auto* g = o.GetComponent<CanvasGroup>(); return g ? g->alpha : 1.f; });
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class AnimationProperties {
public:
    using Setter = std::function<void(GameObject& target, float value)>;
    // Reads the value an animator restores when a state stops animating the property.
    using Getter = std::function<float(const GameObject& target)>;

    static void Register(std::string name, Setter setter, Getter getter = nullptr);
    static const Setter* FindSetter(std::string_view name);
    static const Getter* FindGetter(std::string_view name);

    // Built-in properties, resolved once when a curve is added.
    enum class Kind { Position, Euler, Scale, Active, Custom };
    struct Binding {
        Kind kind = Kind::Custom;
        int axis = 0;  // 0 x, 1 y, 2 z (transform kinds)
    };
    static Binding Resolve(std::string_view name);
    // Whether `name` can name a property: a built-in, or "Type.field" (a capitalised type name)
    // left to a registered setter.
    static bool IsValidName(std::string_view name);
};

}  // namespace engine
