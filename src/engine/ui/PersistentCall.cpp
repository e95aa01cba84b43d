/*
 * Carries out calls stored by name and converts them to and from JSON. Loading checks the shape
 * and both names at once but leaves the target to a deferred step. Invoke looks up type, component
 * and method again on each call, so no component pointer is held between calls.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace engine {

void PersistentCall::Invoke() const {
    // A call without a target does nothing and logs nothing; the warning below is for a target
    // that cannot receive it.
    if (!target) return;
    const TypeInfo* type = TypeRegistry::Get().Find(component);
    Component* c = type ? FindComponentOfType(*target, *type) : nullptr;
    const auto* fn = type ? type->FindMethod(method) : nullptr;
    if (!c || !fn) {
        log::Warning("interface call " + component + "." + method + " on \"" + target->path() +
                     "\" has no receiver");
        return;
    }
    (*fn)(*c);
}

Json FieldCodec<PersistentCall>::Save(const PersistentCall& c) {
    return Json{{"target", c.target ? Json(ObjectPath(c.target)) : Json(nullptr)},
                {"component", c.component},
                {"method", c.method}};
}

void FieldCodec<PersistentCall>::Load(const Json& j, PersistentCall& c, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("target") || !j.contains("component") || !j.contains("method") ||
        !j["target"].is_string() || !j["component"].is_string() || !j["method"].is_string())
        throw LoadError(R"(expected {"target": "/path/Object", "component": "TypeName", "method": "MethodName"})");
    c.component = j["component"].get<std::string>();
    c.method = j["method"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(c.component);
    if (!type) throw LoadError("no component type \"" + c.component + "\"");
    if (!type->FindMethod(c.method))
        throw LoadError("component type \"" + c.component + "\" has no registered method \"" + c.method + "\"");
    std::string path = j["target"].get<std::string>();
    // The deferred step writes through this address, so the PersistentCall must not move before
    // that step has run.
    PersistentCall* slot = &c;
    ctx.Defer([slot, path, type, &ctx] {
        GameObject* o = ResolveObjectRef(path, ctx);
        // The target is assigned only after this check, so a throw leaves it unchanged.
        if (!FindComponentOfType(*o, *type))
            throw LoadError("object \"" + path + "\" has no " + type->name + " to call");
        slot->target = o;
    });
}

}  // namespace engine
