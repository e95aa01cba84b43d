/*
 * Turns property names into something a curve can write. The transform axes and "active" are
 * recognised by parsing alone, while any other name resolves to Custom and goes through a shared
 * registry of setters and getters that Register fills. Resolve accepts unknown names without
 * complaint, so IsValidName is the check on spelling.
 */
#include "engine/anim/AnimationProperties.h"

#include <map>

namespace engine {

namespace {

struct Entry {
    AnimationProperties::Setter setter;
    AnimationProperties::Getter getter;
};

std::map<std::string, Entry, std::less<>>& Registry() {
    // A function-local static is built on first use, so Register can run from another file's
    // static initialisers.
    static std::map<std::string, Entry, std::less<>> registry;
    return registry;
}

// Fills `out` only on success: "localScale.y" gives Scale and axis 1, while "localScale.w" fails.
bool TransformProperty(std::string_view name, AnimationProperties::Binding& out) {
    struct Prefix { std::string_view text; AnimationProperties::Kind kind; };
    static constexpr Prefix prefixes[] = {{"localPosition.", AnimationProperties::Kind::Position},
                                          {"localEulerAngles.", AnimationProperties::Kind::Euler},
                                          {"localScale.", AnimationProperties::Kind::Scale}};
    for (const Prefix& p : prefixes) {
        if (name.size() != p.text.size() + 1 || name.substr(0, p.text.size()) != p.text) continue;
        const char axis = name.back();
        if (axis < 'x' || axis > 'z') return false;
        out.kind = p.kind;
        out.axis = axis - 'x';
        return true;
    }
    return false;
}

}  // namespace

void AnimationProperties::Register(std::string name, Setter setter, Getter getter) {
    // Registering a name again replaces both of its functions.
    Registry()[std::move(name)] = Entry{std::move(setter), std::move(getter)};
}

const AnimationProperties::Setter* AnimationProperties::FindSetter(std::string_view name) {
    auto it = Registry().find(name);
    return it == Registry().end() || !it->second.setter ? nullptr : &it->second.setter;
}

const AnimationProperties::Getter* AnimationProperties::FindGetter(std::string_view name) {
    auto it = Registry().find(name);
    // Null both for an unknown name and for one registered without a getter, which is the default.
    return it == Registry().end() || !it->second.getter ? nullptr : &it->second.getter;
}

AnimationProperties::Binding AnimationProperties::Resolve(std::string_view name) {
    Binding b;
    if (TransformProperty(name, b)) return b;
    if (name == "active") b.kind = Kind::Active;
    return b;
}

bool AnimationProperties::IsValidName(std::string_view name) {
    Binding b;
    if (TransformProperty(name, b) || name == "active") return true;
    // Anything else is "Type.field", the type named as registered (capitalised).
    const auto dot = name.find('.');
    // "CanvasGroup.alpha" passes; "CanvasGroup." and "localScale.w" do not.
    return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() && name[0] >= 'A' && name[0] <= 'Z';
}

}  // namespace engine
