#pragma once
// Dump-only fields: values the game keeps at run time (routine handles, built-once waits,
// sequences) are written into state dumps under their declared names but cannot be set from a
// scene file.
#include <string>
#include <utility>

#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace runtime_field {

template <class T, class Fn> void Add(engine::TypeBuilder<T>& a_t, const char* a_name, Fn a_save) {
    engine::FieldInfo f;
    f.name = a_name;
    f.save = [a_save](const engine::Component& c) { return engine::Json(a_save(static_cast<const T&>(c))); };
    std::string name = a_name;
    f.load = [name](engine::Component&, const engine::Json&, engine::LoadContext&) {
        throw engine::LoadError(name + " is set at run time and cannot be set in a scene");
    };
    a_t.info().fields.push_back(std::move(f));
}

// A routine handle: true while the routine it names is running.
template <class T> void Handle(engine::TypeBuilder<T>& a_t, const char* a_name, engine::Coroutine T::*a_member) {
    Add(a_t, a_name, [a_member](const T& c) {
        const engine::World* w = engine::World::CurrentOrNull();
        return w && bool(c.*a_member) && const_cast<engine::World*>(w)->routines().IsRunning(c.*a_member);
    });
}
// A wait built once: its length in seconds.
template <class T> void Wait(engine::TypeBuilder<T>& a_t, const char* a_name, engine::WaitForSeconds T::*a_member) {
    Add(a_t, a_name, [a_member](const T& c) { return (c.*a_member).seconds(); });
}
// A tween or sequence: true while it is alive.
template <class T, class W> void Tweening(engine::TypeBuilder<T>& a_t, const char* a_name, W T::*a_member) {
    Add(a_t, a_name, [a_member](const T& c) { return (c.*a_member).IsActive(); });
}

}  // namespace runtime_field
