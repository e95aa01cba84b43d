/*
 * Turns a live world into JSON that can be compared between runs, and looks things up in such
 * JSON. Dump collects the time, the preferences and the objects, passing fractional numbers
 * through rounding on the way; WriteFile adds the text form and the file. The Find methods work on
 * the dump alone and need no world. The list of left-out preference keys is shared by all dumps,
 * so LeaveOutPref must be called before the dump it should affect.
 */
#include "engine/scene/StateDump.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

namespace {
Json RoundNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Beyond 1e14 the fourth decimal is not representable anyway.
    double r = std::fabs(v) < 1e14 ? std::round(v * 10000.0) / 10000.0 : v;
    if (r == 0.0) r = 0.0;  // no "-0.0"
    return r;
}

Json Vec(const Vec3& v) { return Json::array({RoundNumber(v.x), RoundNumber(v.y), RoundNumber(v.z)}); }

Json Euler(const Quat& q) {
    Vec3 e = QuatToEuler(q);
    Json a = Json::array();
    for (int i = 0; i < 3; ++i) {
        // 359.99999 and -0.00001 are the same angle as 0 and must dump alike.
        double r = std::round(double(e[i]) * 10000.0) / 10000.0;
        // Tested after rounding, since 359.99999 becomes 360.0 only in the step above.
        if (r >= 360.0 || r == 0.0) r = 0.0;
        a.push_back(r);
    }
    return a;
}

// An empty layer name falls back to the number, so unnamed layers can still be told apart.
Json Layer(int layer) {
    const char* n = LayerName(layer);
    return *n ? Json(n) : Json(layer);
}

// A static inside a function is created on first use, so keys can be added even during another
// file's static initialisation.
std::vector<std::string>& LeftOutPrefs() {
    static std::vector<std::string> keys;
    return keys;
}

Json Prefs(const PrefsStore& prefs) {
    Json o = Json::object();
    const std::vector<std::string>& leftOut = LeftOutPrefs();
    for (const PrefsStore::Entry& e : prefs.All()) {
        if (std::find(leftOut.begin(), leftOut.end(), e.key) != leftOut.end()) continue;
        switch (e.type) {
            case PrefsStore::Entry::Type::Int: o[e.key] = e.i; break;
            case PrefsStore::Entry::Type::Float: o[e.key] = RoundNumber(e.f); break;
            case PrefsStore::Entry::Type::String: o[e.key] = e.s; break;
        }
    }
    return o;
}

Json Object(const GameObject& o) {
    const Transform& t = o.transform();
    Json j = Json::object();
    j["path"] = o.path();
    j["active"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["position"] = Vec(t.position());
    j["rotation"] = Euler(t.rotation());
    j["localPosition"] = Vec(t.localPosition());
    j["localRotation"] = Euler(t.localRotation());
    j["localScale"] = Vec(t.localScale());
    j["layer"] = Layer(o.layer());
    j["tag"] = o.tag();
    Json comps = Json::array();
    std::vector<Component*> live;  // components waiting for destruction still show
    o.GetComponents<Component>(live);
    for (Component* c : live) {
        Json cj = Json::object();
        // "$" cannot start a declared field name, so a field called "type" cannot hide this.
        cj[StateDump::kTypeKey] = c->type().name;
        cj["enabled"] = c->enabled();
        for (const FieldInfo& f : c->type().fields) {
            // A field without a save function has no JSON form and is left out.
            if (!f.save) continue;
            cj[f.name] = StateDump::Rounded(f.save(*c));
        }
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}
}  // namespace

// Rebuilds arrays and objects recursively, so numbers nested inside a field are rounded as well.
// Integers take the default case and keep all their digits: [1, 0.123456] becomes [1, 0.1235].
Json StateDump::Rounded(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_float: return RoundNumber(value.get<double>());
        case Json::value_t::array: {
            Json a = Json::array();
            for (const Json& e : value) a.push_back(Rounded(e));
            return a;
        }
        case Json::value_t::object: {
            Json o = Json::object();
            for (auto& [k, v] : value.items()) o[k] = Rounded(v);
            return o;
        }
        default: return value;
    }
}

Json StateDump::Dump(World& world) {
    Json d = Json::object();
    d["frame"] = world.time.frameCount;
    d["time"] = RoundNumber(world.time.time);
    // Without a preference store the key is still written, as an empty object.
    d["prefs"] = world.prefs ? Prefs(*world.prefs) : Json::object();
    Json objects = Json::array();
    world.scene().ForEachObject([&](GameObject& o) {
        // Objects already destroyed but still visited by the scene are skipped.
        if (!o.destroyed()) objects.push_back(Object(o));
    });
    d["objects"] = std::move(objects);
    return d;
}

std::string StateDump::ToText(const Json& dump) {
    // The library's default error handler throws on text that is not UTF-8; `replace` lets the
    // dump finish.
    return dump.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool StateDump::WriteFile(World& world, const std::string& path, std::string& error) {
    std::string text = ToText(Dump(world));
    // Written beside the target and renamed over it: a failed write never leaves half a dump.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    // The target's folder must exist, as opening a stream creates no folders. The process id in
    // the name keeps two processes writing the same target apart.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot open for writing";
        return false;
    }
    out.write(text.data(), std::streamsize(text.size()));
    out.close();
    std::error_code ec;
    // Checked after close, because buffered data may reach the disk only then and a full disk
    // would show up here.
    if (!out) {
        std::filesystem::remove(temp, ec);
        error = path + ": write failed";
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = path + ": cannot replace: " + ec.message();
        return false;
    }
    return true;
}

// Returns the first match, so of several objects sharing one path only the earliest is reachable.
// The pointer leads into `dump` and is valid only while that lives unchanged.
const Json* StateDump::FindObject(const Json& dump, std::string_view path) {
    auto objects = dump.find("objects");
    if (objects == dump.end() || !objects->is_array()) return nullptr;
    for (const Json& o : *objects) {
        auto p = o.find("path");
        if (p != o.end() && p->is_string() && p->get_ref<const std::string&>() == path) return &o;
    }
    return nullptr;
}

// Matches the exact type name as dumped; asking for a base type does not find a derived component.
const Json* StateDump::FindComponent(const Json& object, std::string_view type) {
    auto comps = object.find("components");
    if (comps == object.end() || !comps->is_array()) return nullptr;
    for (const Json& c : *comps) {
        auto t = c.find(kTypeKey);
        if (t != c.end() && t->is_string() && t->get_ref<const std::string&>() == type) return &c;
    }
    return nullptr;
}

// Applies to later dumps of every world in the process. Adding a key twice has no further effect.
void StateDump::LeaveOutPref(std::string key) {
    std::vector<std::string>& keys = LeftOutPrefs();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

}  // namespace engine
