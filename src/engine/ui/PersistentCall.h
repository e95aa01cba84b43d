#pragma once
// A call wired in a scene file: the registered method `method` of the component type
// `component` on the object at `target`, e.g.
//     {"target": "/Canvas/Settings", "component": "SettingManager", "method": "Close"}
#include <string>

#include "engine/core/TypeRegistry.h"

namespace engine {

struct PersistentCall {
    GameObject* target = nullptr;
    std::string component;
    std::string method;

    // Calls the method; a target that lost its component is logged, not fatal.
    void Invoke() const;
};

template <> struct FieldCodec<PersistentCall> {
    static Json Save(const PersistentCall& c);
    // Checks the type and method names now and the target once every object exists.
    static void Load(const Json& j, PersistentCall& c, LoadContext& ctx);
};

}  // namespace engine
