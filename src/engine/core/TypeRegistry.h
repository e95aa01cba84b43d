#pragma once
// Component types by name, with their fields, methods and routines registered once.
// The same registry builds components from scene files and writes them into state dumps.
//
//   static void Reflect(engine::TypeBuilder<MapManager>& t) {
//       t.Field("m_restPos", &MapManager::m_restPos)
//        .Method("SetNavMesh", &MapManager::SetNavMesh)
//        .RoutineMethod("PlayerAppear", &MapManager::PlayerAppear);
//   }
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Check.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {

using Json = nlohmann::ordered_json;

class Component;
class GameObject;
class Transform;

// A field value that does not fit. The message says what was expected; the scene loader adds
// the file, object path and field name.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field codec may ask of the loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // An object by path: "/A/B" from the scene root, "A/B" relative to the current prefab root
    // (or the scene root when not inside a prefab). nullptr when there is none.
    virtual GameObject* FindObject(std::string_view path) = 0;
    // Runs `fix` once every object of the file exists (references are resolved then).
    virtual void Defer(std::function<void()> fix) = 0;
    // Named asset of a kind ("material", "sprite", "clip", ...); nullptr when unknown.
    virtual void* FindAsset(std::string_view kind, std::string_view name) = 0;
};

// Field value <-> JSON. Specialise for new field types (other modules add asset types).
template <class T, class Enable = void> struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::function<Json(const Component&)> save;
    std::function<void(Component&, const Json&, LoadContext&)> load;
};

struct TypeInfo {
    std::string name;
    std::type_index id = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<bool(const Component&)> isInstance;    // the C++ type or a subclass of it
    std::vector<FieldInfo> fields;
    std::map<std::string, std::function<void(Component&)>, std::less<>> methods;
    std::map<std::string, std::function<Routine(Component&)>, std::less<>> routines;
    int executionOrder = 0;  // lower runs first (Start, Update, ...); equal orders keep scene order
    // Scene files: an object built under one that has this component gets one too (unless it
    // lists its own) and takes its parent's layer (unless it names one). Interface layouts.
    bool passedToChildren = false;
    const TypeInfo* base = nullptr;

    const FieldInfo* FindField(std::string_view n) const;
    const std::function<void(Component&)>* FindMethod(std::string_view n) const;
    const std::function<Routine(Component&)>* FindRoutine(std::string_view n) const;
    // The stable name string of a registered routine (routines are stopped by it).
    std::string_view RoutineName(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
};

template <class T> class TypeBuilder;

namespace detail {
template <class T> concept HasReflect = requires(TypeBuilder<T>& b) { T::Reflect(b); };
template <class T> concept HasTypeName = requires { T::kTypeName; };
std::string Demangle(const char* mangled);
}  // namespace detail

class TypeRegistry {
public:
    static TypeRegistry& Get();

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index id) const;
    // Registers T on first use (name from T::kTypeName or the class name; fields from T::Reflect).
    template <class T> const TypeInfo& Ensure();
    template <class T> TypeBuilder<T> Register(std::string name);

    // Enumerations are written and read by their value names.
    template <class E> void RegisterEnum(std::vector<std::pair<std::string, int>> names) {
        enums_[std::type_index(typeid(E))] = std::move(names);
    }
    template <class E> void RegisterEnum(std::initializer_list<const char*> namesInOrder) {
        std::vector<std::pair<std::string, int>> v;
        int i = 0;
        for (const char* n : namesInOrder) v.emplace_back(n, i++);
        RegisterEnum<E>(std::move(v));
    }
    const std::vector<std::pair<std::string, int>>* EnumNames(std::type_index id) const;

    std::vector<const TypeInfo*> All() const;

private:
    TypeInfo& Add(std::string name, std::type_index id);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byId_;
    std::map<std::type_index, std::vector<std::pair<std::string, int>>> enums_;
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    template <class U, class F> TypeBuilder& Field(const char* name, F U::*member) {
        static_assert(std::is_base_of_v<U, T>);
        STEPBACK_ASSERT(name[0] != '$', "field names starting with $ are kept for the state dump");
        FieldInfo f;
        f.name = name;
        f.save = [member](const Component& c) {
            return FieldCodec<F>::Save(static_cast<const T&>(c).*member);
        };
        f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<F>::Load(j, static_cast<T&>(c).*member, ctx);
        };
        // A derived type may re-declare a base field; the last declaration wins.
        for (auto& existing : info_.fields)
            if (existing.name == f.name) { existing = std::move(f); return *this; }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A field whose loaded value must also pass `check`, which says what is wrong ("" when
    // nothing is): the limits of counts and sizes that the engine can hold.
    template <class U, class F, class Check> TypeBuilder& Field(const char* name, F U::*member, Check check) {
        Field(name, member);
        for (auto& f : info_.fields) {
            if (f.name != name) continue;
            f.load = [member, check](Component& c, const Json& j, LoadContext& ctx) {
                F value = static_cast<T&>(c).*member;
                FieldCodec<F>::Load(j, value, ctx);
                const std::string problem = check(value);
                if (!problem.empty()) throw LoadError(problem);
                static_cast<T&>(c).*member = std::move(value);
            };
        }
        return *this;
    }
    template <class U> TypeBuilder& Method(const char* name, void (U::*fn)()) {
        info_.methods[name] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    template <class U> TypeBuilder& RoutineMethod(const char* name, Routine (U::*fn)()) {
        info_.routines[name] = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    TypeBuilder& ExecutionOrder(int order) { info_.executionOrder = order; return *this; }
    TypeBuilder& PassedToChildren() { info_.passedToChildren = true; return *this; }
    // Inherits the fields, methods and routines of a registered base type.
    template <class B> TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& b = TypeRegistry::Get().Ensure<B>();
        info_.base = &b;
        for (auto& f : b.fields) {
            bool present = false;
            for (auto& mine : info_.fields) present |= mine.name == f.name;
            if (!present) info_.fields.push_back(f);
        }
        for (auto& [n, m] : b.methods) info_.methods.emplace(n, m);
        for (auto& [n, r] : b.routines) info_.routines.emplace(n, r);
        if (info_.executionOrder == 0) info_.executionOrder = b.executionOrder;
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T> TypeBuilder<T> TypeRegistry::Register(std::string name) {
    TypeInfo& info = Add(std::move(name), std::type_index(typeid(T)));
    info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    return TypeBuilder<T>(info);
}

template <class T> const TypeInfo& TypeRegistry::Ensure() {
    if (const TypeInfo* t = Find(std::type_index(typeid(T)))) return *t;
    std::string name;
    if constexpr (detail::HasTypeName<T>) name = T::kTypeName;
    else name = detail::Demangle(typeid(T).name());
    TypeBuilder<T> b = Register<T>(std::move(name));
    if constexpr (detail::HasReflect<T>) T::Reflect(b);
    return b.info();
}

// ---- built-in codecs -------------------------------------------------------------------

template <> struct FieldCodec<bool> {
    static Json Save(bool v) { return v; }
    static void Load(const Json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throw LoadError("expected true or false");
        v = j.get<bool>();
    }
};

// Numbers as loaded from files: a value the field cannot hold (beyond its range, or not finite)
// is a load error, never a silent infinity or a truncated whole number.
float LoadFloat(const Json& j);    // throws LoadError
double LoadDouble(const Json& j);  // throws LoadError
template <class T> T LoadWhole(const Json& j) {
    if (!j.is_number_integer()) throw LoadError("expected a whole number");
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
            throw LoadError(std::to_string(u) + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                            " to " + std::to_string(std::numeric_limits<T>::max()) + ")");
        return static_cast<T>(u);
    }
    const auto v = j.get<long long>();
    if constexpr (std::is_unsigned_v<T>) {
        if (v < 0) throw LoadError(std::to_string(v) + " is out of range (0 to " + std::to_string(std::numeric_limits<T>::max()) + ")");
    } else if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
               v > static_cast<long long>(std::numeric_limits<T>::max())) {
        throw LoadError(std::to_string(v) + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                        " to " + std::to_string(std::numeric_limits<T>::max()) + ")");
    }
    return static_cast<T>(v);
}

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static Json Save(T v) { return v; }
    static void Load(const Json& j, T& v, LoadContext&) { v = LoadWhole<T>(j); }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static Json Save(T v) { return v; }
    static void Load(const Json& j, T& v, LoadContext&) {
        if constexpr (sizeof(T) <= sizeof(float)) v = LoadFloat(j);
        else v = static_cast<T>(LoadDouble(j));
    }
};

template <> struct FieldCodec<std::string> {
    static Json Save(const std::string& v) { return v; }
    static void Load(const Json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throw LoadError("expected a text");
        v = j.get<std::string>();
    }
};

// Vectors as arrays of numbers; a colour may also be "#RRGGBB" or "#RRGGBBAA".
void LoadFloats(const Json& j, float* out, int n, const char* what);
template <glm::length_t N> struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static Json Save(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void Load(const Json& j, V& v, LoadContext&) {
        LoadFloats(j, &v[0], N, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[r, g, b, a] or \"#RRGGBBAA\"");
    }
};

// Rotations are written as Euler degrees.
template <> struct FieldCodec<Quat> {
    static Json Save(const Quat& q);
    static void Load(const Json& j, Quat& q, LoadContext&);
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Json Save(E v) {
        if (auto* names = TypeRegistry::Get().EnumNames(typeid(E)))
            for (auto& [n, value] : *names) if (value == int(v)) return n;
        return int(v);
    }
    static void Load(const Json& j, E& v, LoadContext&) {
        auto* names = TypeRegistry::Get().EnumNames(typeid(E));
        if (names && j.is_string()) {
            for (auto& [n, value] : *names)
                if (n == j.get<std::string>()) { v = E(value); return; }
        }
        if (!names && j.is_number_integer()) { v = E(LoadWhole<int>(j)); return; }
        std::string expected = "expected one of";
        if (names) for (auto& [n, value] : *names) expected += " \"" + n + "\"";
        throw LoadError(expected);
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static Json Save(const std::vector<T>& v) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Save(e));
        return a;
    }
    static void Load(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) throw LoadError("expected a list");
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Load(j[i], v[i], ctx);
            } catch (const LoadError& e) {
                throw LoadError("element " + std::to_string(i) + ": " + e.what());
            }
        }
    }
};

template <class T, std::size_t N> struct FieldCodec<std::array<T, N>> {
    static Json Save(const std::array<T, N>& v) {
        Json a = Json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Save(e));
        return a;
    }
    static void Load(const Json& j, std::array<T, N>& v, LoadContext& ctx) {
        if (!j.is_array() || j.size() != N) throw LoadError("expected a list of " + std::to_string(N));
        for (std::size_t i = 0; i < N; ++i) {
            try {
                FieldCodec<T>::Load(j[i], v[i], ctx);
            } catch (const LoadError& e) {
                throw LoadError("element " + std::to_string(i) + ": " + e.what());
            }
        }
    }
};

// References to scene objects and components are written as object paths.
std::string ObjectPath(const GameObject* o);
GameObject* ResolveObjectRef(const Json& j, LoadContext& ctx);  // throws LoadError
Component* FindComponentOfType(GameObject& o, const TypeInfo& type);

template <> struct FieldCodec<GameObject*> {
    static Json Save(const GameObject* o) { return o ? Json(ObjectPath(o)) : Json(nullptr); }
    static void Load(const Json& j, GameObject*& v, LoadContext& ctx) {
        v = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) throw LoadError("expected an object path or null");
        std::string path = j.get<std::string>();
        GameObject** slot = &v;
        ctx.Defer([slot, path, &ctx] { *slot = ResolveObjectRef(path, ctx); });
    }
};

template <> struct FieldCodec<Transform*> {
    static Json Save(const Transform* t);
    static void Load(const Json& j, Transform*& v, LoadContext& ctx);
};

template <class T> struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static Json Save(const T* c);
    static void Load(const Json& j, T*& v, LoadContext& ctx) {
        v = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) throw LoadError("expected an object path or null");
        std::string path = j.get<std::string>();
        T** slot = &v;
        ctx.Defer([slot, path, &ctx] {
            GameObject* o = ResolveObjectRef(path, ctx);
            const TypeInfo& type = TypeRegistry::Get().Ensure<T>();
            Component* c = FindComponentOfType(*o, type);
            if (!c) throw LoadError("object \"" + path + "\" has no " + type.name);
            *slot = static_cast<T*>(c);
        });
    }
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {
template <class T>
Json FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>>::Save(const T* c) {
    return c ? Json(ObjectPath(&c->gameObject())) : Json(nullptr);
}
}  // namespace engine
