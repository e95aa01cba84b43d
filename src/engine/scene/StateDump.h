#pragma once
// A snapshot of a world as JSON, for tests, replays and debugging:
//   { "frame": 120, "time": 2.4, "prefs": { "CurStage": 3, ... },
//     "objects": [ { "path": "/Stage01/Door", "active": true, "activeInHierarchy": true,
//                    "position": [...], "rotation": [...] (world; Euler degrees),
//                    "localPosition": [...], "localRotation": [...], "localScale": [...] (in the
//                    parent's space), "layer": "Obstacle", "tag": "Untagged",
//                    "components": [ { "$type": "ObstacleManager", "enabled": true, <fields> } ] } ] }
// Objects come in the stable depth-first scene order; fields are written through the same
// registry that scene files are read through. Every number that is not a whole number is rounded
// to 4 decimals (-0 is written as 0) so two identical runs give byte-identical dumps.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

class World;

class StateDump {
public:
    // The key of a dumped component's type name; always its first key.
    static constexpr const char* kTypeKey = "$type";

    static Json Dump(World& world);
    // Two-space indented, one trailing newline; texts that are not UTF-8 are written with U+FFFD.
    static std::string ToText(const Json& dump);
    static bool WriteFile(World& world, const std::string& path, std::string& error);

    // The object of `path` ("/A/B") in a dump; nullptr when absent.
    static const Json* FindObject(const Json& dump, std::string_view path);
    // The first component of `type` in a dumped object; nullptr when absent.
    static const Json* FindComponent(const Json& object, std::string_view type);

    // The rounding used for every number of a dump.
    static Json Rounded(const Json& value);

    // Preference keys whose values come from the wall clock or the device (a first-launch
    // stamp, an identifier seeded with the time): left out of "prefs", as they differ between
    // two otherwise identical runs.
    static void LeaveOutPref(std::string key);
};

}  // namespace engine
