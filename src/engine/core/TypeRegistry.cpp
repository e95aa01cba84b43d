/*
 * Keeps the table that finds C++ types by name or type_index, and converts JSON values into
 * checked field values. Add enters a type in both indexes, and the Find overloads read them
 * without locking. The number loaders build on one another, LoadFloats on LoadFloat and that on
 * LoadDouble, and throw LoadError on malformed input. Object references are written as hierarchy
 * paths and resolved in a deferred step, since the target may not exist yet when the field is
 * read.
 */
#include "engine/core/TypeRegistry.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace engine {

namespace detail {
std::string Demangle(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string r = (status == 0 && d) ? d : mangled;
    // The demangler allocates its result with malloc, so free is the matching release; on failure
    // d is null and the mangled name is used.
    std::free(d);
    // Keep the class name only: scene files say "BoxCollider", not "engine::BoxCollider".
    if (r.find('<') == std::string::npos) {
        // Template names stay whole, because in engine::Box<engine::Item> the last "::" lies
        // inside the arguments.
        size_t colon = r.rfind("::");
        if (colon != std::string::npos) r = r.substr(colon + 2);
    }
    return r;
}
}  // namespace detail

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields) if (f.name == n) return &f;
    return nullptr;
}
const std::function<void(Component&)>* TypeInfo::FindMethod(std::string_view n) const {
    auto it = methods.find(n);
    return it == methods.end() ? nullptr : &it->second;
}
const std::function<Routine(Component&)>* TypeInfo::FindRoutine(std::string_view n) const {
    auto it = routines.find(n);
    return it == routines.end() ? nullptr : &it->second;
}
std::string_view TypeInfo::RoutineName(std::string_view n) const {
    auto it = routines.find(n);
    // Views the key stored in the map and not the argument, so the result may outlive the string
    // passed in.
    return it == routines.end() ? std::string_view{} : std::string_view(it->first);
}
bool TypeInfo::IsA(const TypeInfo& other) const {
    // A type counts as itself. Comparing addresses is enough because Add keeps a single TypeInfo
    // for each type_index.
    for (const TypeInfo* t = this; t; t = t->base) if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::Get() {
    // Built on first use, so it is ready whatever order other static objects are initialized in.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* TypeRegistry::Find(std::type_index id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index id) {
    // A known id returns its existing entry and the name passed in is ignored, so registering a
    // type twice changes nothing.
    if (auto it = byId_.find(id); it != byId_.end()) return *it->second;
    // Lookups take no lock: every type is registered on the thread that registered the first
    // one, at start-up, before any other thread runs a world (app::RegisterAllTypes).
    static const std::thread::id registrar = std::this_thread::get_id();
    if (std::this_thread::get_id() != registrar) {
        log::Error("type \"" + name + "\" registered on a second thread: register every type at start-up");
        STEPBACK_ASSERT(false, "types are registered on the start-up thread");
    }
    if (byName_.count(name)) {
        // Two C++ types with one short name: keep both reachable, the later one qualified.
        std::string base = name;
        // With "Box" taken, the next type of that name becomes "Box#2" and the one after it
        // "Box#3".
        for (int i = 2; byName_.count(name); ++i) name = base + "#" + std::to_string(i);
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->id = id;
    // byName_ owns the entry and byId_ only points to it. The TypeInfo is allocated separately, so
    // references handed out stay valid as the maps grow.
    TypeInfo* raw = info.get();
    byName_.emplace(name, std::move(info));
    byId_.emplace(id, raw);
    return *raw;
}

const std::vector<std::pair<std::string, int>>* TypeRegistry::EnumNames(std::type_index id) const {
    auto it = enums_.find(id);
    return it == enums_.end() ? nullptr : &it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> v;
    for (auto& [n, t] : byName_) v.push_back(t.get());
    return v;
}

namespace {
std::string ShortNumber(double v) {
    char text[32];
    // Six significant digits keep messages short: 1e39 prints as "1e+39", where std::to_string
    // would write out all its digits.
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}
}  // namespace

double LoadDouble(const Json& j) {
    if (!j.is_number()) throw LoadError("expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) throw LoadError("expected a finite number");
    return v;
}

float LoadFloat(const Json& j) {
    const double v = LoadDouble(j);
    // Checked before the cast, because converting a double beyond the range of float is undefined.
    // A value of 1e39 passes LoadDouble but stops here.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw LoadError(ShortNumber(v) + " is out of range (a number must lie within +-3.4e38)");
    return float(v);
}

void LoadFloats(const Json& j, float* out, int n, const char* what) {
    // Four floats may also be given as a colour, "#RRGGBB" or "#RRGGBBAA", with alpha 255 if it is
    // left out: "#ff8000" gives about 1, 0.502, 0, 1.
    if (n == 4 && j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        bool ok = false;
        if (s.size() == 7 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b) == 3;
        if (s.size() == 9 && s[0] == '#') ok = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4;
        if (!ok) throw LoadError(std::string("expected ") + what);
        out[0] = r / 255.f; out[1] = g / 255.f; out[2] = b / 255.f; out[3] = a / 255.f;
        return;
    }
    // Three numbers are accepted where four are wanted, and alpha is then set to 1 at the end.
    bool colourWithoutAlpha = n == 4 && j.is_array() && j.size() == 3;
    if (!j.is_array() || (int(j.size()) != n && !colourWithoutAlpha))
        throw LoadError(std::string("expected ") + what);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw LoadError(std::string("expected ") + what);
        try {
            // Written element by element, so a failure at element 2 leaves out[0] and out[1]
            // already changed.
            out[i] = LoadFloat(j[i]);
        } catch (const LoadError& e) {
            // Adds the position to the message, as in "element 1: expected a finite number".
            throw LoadError("element " + std::to_string(i) + ": " + e.what());
        }
    }
    if (colourWithoutAlpha) out[3] = 1.f;
}

Json FieldCodec<Quat>::Save(const Quat& q) {
    Vec3 e = QuatToEuler(q);
    return Json::array({e.x, e.y, e.z});
}
void FieldCodec<Quat>::Load(const Json& j, Quat& q, LoadContext&) {
    // Read into a local first, so a bad element leaves q as it was.
    Vec3 e;
    LoadFloats(j, &e[0], 3, "Euler degrees [x, y, z]");
    q = EulerToQuat(e);
}

std::string ObjectPath(const GameObject* o) {
    if (!o) return {};
    std::string path;
    // Goes upward and puts each name in front: C under B under A gives "/A/B/C". The leading slash
    // makes Scene::Find treat even a lone root name as a path.
    for (const Transform* t = &o->transform(); t; t = t->parent())
        path = "/" + t->gameObject().name() + path;
    return path;
}

GameObject* ResolveObjectRef(const Json& j, LoadContext& ctx) {
    // The value must be a string; the Transform* codec checks that before it defers the call.
    std::string path = j.get<std::string>();
    GameObject* o = ctx.FindObject(path);
    if (!o) throw LoadError("no object at path \"" + path + "\"");
    return o;
}

Component* FindComponentOfType(GameObject& o, const TypeInfo& type) {
    // The type's own isInstance test is used when it is set, otherwise the chain of base types.
    // The first match in component order is returned.
    for (auto& c : o.components())
        if (type.isInstance ? type.isInstance(*c) : c->type().IsA(type)) return c.get();
    return nullptr;
}

Json FieldCodec<Transform*>::Save(const Transform* t) {
    return t ? Json(ObjectPath(&t->gameObject())) : Json(nullptr);
}
void FieldCodec<Transform*>::Load(const Json& j, Transform*& v, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected an object path or null");
    std::string path = j.get<std::string>();
    Transform** slot = &v;
    // The field stays null until this runs. The lambda keeps the address of the field and a
    // reference to ctx, so neither may move or go away before then; the path is copied.
    ctx.Defer([slot, path, &ctx] { *slot = &ResolveObjectRef(path, ctx)->transform(); });
}

}  // namespace engine
