#pragma once
// Scene and prefab files.
//
// A scene file:
//   { "scene": "DemoScene",                      optional; names the scene when it has no name yet
//     "assets": ["materials.json"],              optional; asset files (see AssetProviders.h)
//     "objects": [ <object>, ... ] }
// An object:
//   { "name": "Stage01",                         required (a prefab's root defaults to its file name)
//     "active": false, "tag": "Untagged", "layer": "Default" (or a number 0..31),
//     "position": [0,0,0], "rotation": [0,90,0] (local Euler degrees), "scale": [1,1,1],
//     "components": [ { "type": "MapManager", "enabled": true, "m_restPos": ["/Stage01/Door"] } ],
//     "children": [ <object>, ... ] }
// Every other key of a component is a registered field of its type, by its declared name; the
// field codecs say what each value must look like (enums by name, lists as lists, references
// to objects, transforms and components as object paths or null).
//
// Interface nodes: an object built under one that has a component whose type is passed to
// children (TypeBuilder::PassedToChildren: the RectTransform) takes its parent's layer unless it
// names one, and gets such a component of its own, first and with its defaults, unless it lists
// one (then the listed one, where it is listed). So an interface file writes only the layer of
// its canvas and, per node, the layout values that differ from the defaults. A prefab's root
// inherits from wherever the instance is placed; an instance's own "layer" is its root's only.
//
// Object paths in references: "/A/B" from the scene root; "A/B" from the root of the prefab
// instance the value was written in (outside prefabs: from the scene root); "." is that
// instance's root; a ".." step climbs to the parent ("../Door1" from inside a prefab instance
// names the instance's sibling). References are resolved after every object of the file exists, and a path
// through two siblings of the same name is an error (it would be ambiguous).
//
// A prefab file holds one object (its root, which may itself be a prefab instance). An instance:
//   { "prefab": "prefabs/Door.json",             relative to the file that names it
//     "name": "Door", "active", "tag", "layer", "position", "rotation", "scale",   optional
//     "overrides": { "Frame/Panel": { "active": false,
//                                     "components": { "ObstacleManager": { "m_openTime": 1.0 } } },
//                    ".": { "components": { "BoxCollider[1]": { "enabled": false } } } },
//     "children": [ <object>, ... ] }            added under the instance's root
// Override paths are relative to the instance's root ("." is the root); an override entry takes
// name, active, tag, layer, transform keys and "components" keyed by type ("Type[i]" picks one
// of several). Relative references inside override values are relative to the instance.
// Prefabs may nest; a prefab that contains itself is an error.
//
// A scene made from another (one level: the base may not have a base of its own):
//   { "scene": "Demo", "base": "Game.json",          relative to this file
//     "remove": ["/Stages/*", "/Canvas/Hint"],       objects of the base left out: none of it is built
//                                                    ("/A/*": every child of /A)
//     "add": { "/Stages": [ <object>, ... ] },       built under objects of the base
//     "overrides": { "/Main Camera": { "components": { "Camera": { "fieldOfView": 42 } } } },
//     "assets": [...], "objects": [...] }            its own, after the base's
// The base's objects come first, in its order, then this file's objects, then the additions
// (last among their parent's children); overrides are applied last and take the same entries
// as a prefab instance's, with paths and references from the scene root.
//
// Errors name the file, the object path and the field, and say what was expected:
//   stages/stage03.json: /Stage03/Switch1: ObstacleManager.m_switchColor: expected one of "Blue" ...
// Every error found is reported. A load that fails leaves no object of its own behind and runs
// no Awake: files that cannot be read or parsed (the scene itself, a prefab, a prefab cycle) are
// refused before any object is made; any other error removes every object the load made.
// Objects already in the scene are never touched, so through World::LoadScene (which empties
// the scene first) a rejected scene leaves the scene empty.
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

class GameObject;
class Transform;
class World;

class SceneLoader {
public:
    // Adds the file's objects to the world's scene; Awake and OnEnable run once all are set.
    static bool LoadFile(World& world, const std::string& path, std::vector<std::string>& errors);
    // As LoadFile for parsed content; `fileName` names it in messages and is the base of
    // relative prefab and asset paths.
    static bool LoadJson(World& world, const Json& scene, const std::string& fileName,
                         std::vector<std::string>& errors);
    // One instance of a prefab file under `parent` (nullptr: the scene root); nullptr on errors.
    static GameObject* InstantiatePrefab(World& world, const std::string& path, Transform* parent,
                                         std::vector<std::string>& errors);
    // World::LoadScene("InGameScene (v3.0)") and LoadSceneAsync then read
    // "<sceneDir>/InGameScene (v3.0).json": reading and parsing (with every prefab) is the
    // prepare step, safe on a worker thread; building runs on the main thread.
    static void InstallSceneSource(World& world, std::string sceneDir);
    // A scene name must stay inside the scene folder: no "/", "\", ".." or control characters.
    static bool IsValidSceneName(const std::string& name, std::string& error);
};

}  // namespace engine
