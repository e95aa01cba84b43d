// Every registered component type, engine and game alike, survives a dump and a reload of its
// declared fields: each field is set to a value other than its default, the world is dumped, a
// fresh component is loaded from the dumped fields, and every field reads back the same.
//
// The components sit under inactive roots, so no hook runs: this is about the fields alone.
// References point into a "zoo" holding one component of every type, so a reference to any
// component type can be set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/StateDump.h"

using namespace engine;

namespace {

class SceneContext : public LoadContext {
public:
    explicit SceneContext(Scene& scene) : scene_(scene) {}
    GameObject* FindObject(std::string_view path) override { return scene_.Find(path); }
    void Defer(std::function<void()> fix) override { fix(); }
    // Assets (materials, clips, meshes, ...) are not loaded here.
    void* FindAsset(std::string_view, std::string_view) override { return nullptr; }
private:
    Scene& scene_;
};

bool Loads(const FieldInfo& f, Component& c, const Json& value, LoadContext& ctx) {
    try {
        f.load(c, value, ctx);
        return true;
    } catch (const LoadError&) {
        return false;
    }
}

// Numbers may come back rounded (the dump keeps four decimals, floats keep about seven digits).
bool Near(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= 1e-4 * (1.0 + std::fabs(a.get<double>()));
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) if (!Near(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !Near(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

// The names a field accepts when it holds enumeration values or flags by name: its load error
// lists them in quotes ("expected one of "A" "B" ...").
constexpr const char* kNoSuchName = "no such name";
std::vector<std::string> NamesFromError(const FieldInfo& f, Component& c, LoadContext& ctx) {
    std::vector<std::string> names;
    for (const Json& probe : {Json(kNoSuchName), Json::array({kNoSuchName})}) {
        try {
            f.load(c, probe, ctx);
        } catch (const LoadError& e) {
            const std::string m = e.what();
            for (std::size_t open = m.find('"'); open != std::string::npos;) {
                const std::size_t close = m.find('"', open + 1);
                if (close == std::string::npos) break;
                std::string name = m.substr(open + 1, close - open - 1);
                if (name != kNoSuchName && !name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(std::move(name));
                open = m.find('"', close + 1);
            }
        }
    }
    return names;
}

// Values other than `v`, most likely first, for the codec to accept or refuse.
std::vector<Json> Variants(const Json& v, const std::vector<std::string>& objectPaths,
                           const std::vector<std::string>& enumNames) {
    std::vector<Json> out;
    if (v.is_boolean()) {
        out.push_back(!v.get<bool>());
    } else if (v.is_number_integer()) {
        const long long n = v.get<long long>();
        for (long long d : {1LL, -1LL, 2LL}) out.push_back(n + d);
    } else if (v.is_number()) {
        const double x = v.get<double>();
        for (double y : {x + 0.5, x * 0.5, x + 1.0, 0.25, x - 0.25}) if (y != x) out.push_back(y);
    } else if (v.is_string()) {
        for (const std::string& n : enumNames) if (n != v.get<std::string>()) out.push_back(n);
        out.push_back(v.get<std::string>() + "x");
        for (const std::string& p : objectPaths) if (p != v.get<std::string>()) out.push_back(p);
    } else if (v.is_null()) {
        for (const std::string& p : objectPaths) out.push_back(p);
    } else if (v.is_array() && v.empty()) {
        for (const Json& e : {Json(1), Json(0.5), Json(true), Json("x"), Json::array({0.5, 0.5, 0.5}),
                              Json::array({0.5, 0.5, 0.5, 0.5}), Json::array({0.5, 0.5})})
            out.push_back(Json::array({e}));
        for (const std::string& n : enumNames) out.push_back(Json::array({n}));
        for (const std::string& p : objectPaths) out.push_back(Json::array({p}));
    } else if (v.is_array()) {
        Json all = v;  // every number moved (vectors, colours, angles)
        bool numeric = true;
        for (Json& e : all) {
            if (!e.is_number()) { numeric = false; break; }
            e = e.get<double>() * 0.5 + 0.25;
        }
        if (numeric) out.push_back(all);
        for (const Json& first : Variants(v[0], objectPaths, enumNames)) {
            Json a = v;
            a[0] = first;
            out.push_back(a);
        }
        Json longer = v;
        longer.push_back(v.back());
        out.push_back(longer);
        Json shorter = v;
        shorter.erase(shorter.size() - 1);
        out.push_back(shorter);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            for (const Json& e : Variants(it.value(), objectPaths, enumNames)) {
                Json o = v;
                o[it.key()] = e;
                out.push_back(o);
            }
    }
    return out;
}

struct Subject {
    const TypeInfo* type;
    Component* component;
    std::vector<const FieldInfo*> settable;   // set from a scene file
    std::vector<std::string> dumpOnly;        // run-time values: dumped, never loaded
    std::vector<std::string> kept;            // no value other than the default could be set
    std::vector<std::pair<const FieldInfo*, Json>> chosen;  // the value each varied field was given
};

TEST(FieldRoundTrip, EveryRegisteredTypeSurvivesADumpAndReloadOfItsFields) {
    app::RegisterAllTypes();
    World world;
    Scene& scene = world.scene();
    SceneContext ctx(scene);

    std::vector<const TypeInfo*> types;
    for (const TypeInfo* t : TypeRegistry::Get().All())
        if (t->create) types.push_back(t);
    ASSERT_GT(types.size(), 50u) << "the engine and game types are registered";

    // One component of every type, for references of any type to point at.
    GameObject& zoo = scene.CreateObject("Zoo");
    zoo.SetActive(false);
    std::vector<std::string> zooPaths;
    for (const TypeInfo* t : types) {
        GameObject& o = scene.CreateObject("Z_" + t->name, &zoo.transform());
        ASSERT_NE(o.AddComponent(*t), nullptr) << t->name;
        zooPaths.push_back(o.path());
    }

    GameObject& subjects = scene.CreateObject("Subjects");
    subjects.SetActive(false);
    std::vector<Subject> made;
    for (const TypeInfo* t : types) {
        SCOPED_TRACE(t->name);
        GameObject& o = scene.CreateObject(t->name, &subjects.transform());
        Subject s{t, o.AddComponent(*t), {}, {}, {}, {}};
        ASSERT_NE(s.component, nullptr);
        for (const FieldInfo& f : t->fields) {
            const Json before = f.save(*s.component);
            if (!Loads(f, *s.component, before, ctx)) {
                s.dumpOnly.push_back(f.name);
                continue;
            }
            ASSERT_TRUE(Near(f.save(*s.component), before)) << f.name << ": its own value does not read back";
            s.settable.push_back(&f);
            const std::vector<std::string> names = before.is_string() || before.is_array()
                                                       ? NamesFromError(f, *s.component, ctx)
                                                       : std::vector<std::string>{};
            f.load(*s.component, before, ctx);
            const bool onlyName = before.is_string() && names.size() == 1 && names[0] == before.get<std::string>();
            bool varied = false;
            for (const Json& candidate : Variants(before, zooPaths, names)) {
                if (!Loads(f, *s.component, candidate, ctx)) continue;
                const Json now = f.save(*s.component);
                if (Near(now, candidate) && !Near(now, before)) {
                    varied = true;
                    s.chosen.emplace_back(&f, now);
                    break;
                }
                f.load(*s.component, before, ctx);
            }
            if (!varied) {
                f.load(*s.component, before, ctx);
                s.kept.push_back(f.name);
                // What may stay as it was: a reference to something this test does not load (an
                // asset), an empty list of structured entries, an enumeration of one value.
                EXPECT_TRUE(before.is_null() || (before.is_array() && before.empty()) || onlyName)
                    << f.name << " = " << before.dump() << ": no other value could be set";
            }
        }
        // Each field keeps its own value once the others are set (two names for one member would not).
        for (const auto& [f, value] : s.chosen)
            EXPECT_TRUE(Near(f->save(*s.component), value))
                << f->name << " was set to " << value.dump() << " but reads " << f->save(*s.component).dump()
                << " after the other fields were set";
        for (const std::string& k : s.kept) std::printf("left at its default: %s.%s\n", t->name.c_str(), k.c_str());
        made.push_back(std::move(s));
    }

    const Json dump = StateDump::Dump(world);
    GameObject& fresh = scene.CreateObject("Fresh");
    fresh.SetActive(false);
    for (const Subject& s : made) {
        SCOPED_TRACE(s.type->name);
        const Json* object = StateDump::FindObject(dump, "/Subjects/" + s.type->name);
        ASSERT_NE(object, nullptr);
        const Json* dumped = StateDump::FindComponent(*object, s.type->name);
        ASSERT_NE(dumped, nullptr);
        for (const FieldInfo& f : s.type->fields) EXPECT_TRUE(dumped->contains(f.name)) << f.name << " is not dumped";

        Component* copy = fresh.AddComponent(*s.type);
        ASSERT_NE(copy, nullptr);
        for (const FieldInfo* f : s.settable) {
            if (!dumped->contains(f->name)) continue;
            try {
                f->load(*copy, (*dumped)[f->name], ctx);
            } catch (const LoadError& e) {
                ADD_FAILURE() << f->name << ": the dumped value " << (*dumped)[f->name].dump() << " does not load: " << e.what();
                continue;
            }
            EXPECT_TRUE(Near(f->save(*copy), f->save(*s.component)))
                << f->name << ": set " << f->save(*s.component).dump() << ", reloaded " << f->save(*copy).dump();
        }
    }
}

}  // namespace
