/*
 * Builds a list of plain text lines, one per broken rule, by reading a loaded scene without
 * changing its objects. Validate finds the InGameManager, takes the stage list from it, runs
 * ValidateStage on each filled slot and then, if the scene has a CameraManager, runs
 * ValidateFraming in a second pass. ValidateStage walks the object tree once for the per-object
 * rules and hands obstacles to ValidateObstacle; the fail-zone rule runs after the walk because it
 * compares the stage's boxes with one another. No state is kept between calls: results are
 * appended to the caller's vector, so the order of the lines follows the order of the checks.
 */
#include "flow/StageValidator.h"

#include "camera/CameraManager.h"
#include "camera/CameraManagerFraming.h"
#include "engine/render/Camera.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "level/Fog.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "flow/InGameManager.h"
#include "flow/EnemyStageRules.h"
#include "flow/MapManager.h"
#include "level/ObstacleManager.h"

namespace {

constexpr const char* kStartTag = "PlayerStartPos";

// Common line format, "label: object path: rule". Findings with no object to point at, such as an
// empty slot, are pushed directly instead.
void Add(std::vector<std::string>& out, const std::string& label, const engine::GameObject& o, const std::string& rule) {
    out.push_back(label + ": " + engine::ObjectPath(&o) + ": " + rule);
}

// Depth-first over the stage, inactive objects included (most furniture waits hidden).
template <class Fn> void Walk(const engine::GameObject& o, Fn&& fn) {
    fn(o);
    // Null child entries are skipped, so the callback can rely on a real object.
    for (engine::Transform* c : o.transform().children())
        if (c) Walk(c->gameObject(), fn);
}

// Adds one for each null pointer, so {a, null, b, null} gives 2 and an empty list gives 0.
template <class T> int NullEntries(const std::vector<T*>& list) {
    int n = 0;
    for (T* p : list) n += p == nullptr;
    return n;
}

// Reports a list once with its count of null entries, not once per entry. An empty list passes, so
// a rule that needs entries has to be checked separately.
template <class T>
void CheckEntries(const std::vector<T*>& list, const char* field, const std::string& label,
                  const engine::GameObject& o, std::vector<std::string>& out) {
    if (int n = NullEntries(list))
        Add(out, label, o, std::string(field) + " has " + std::to_string(n) + " empty entr" + (n == 1 ? "y" : "ies"));
}

// A solid box the character can stand on: not a trigger, and not a wall, an enemy or a cage.
bool Walkable(const engine::BoxCollider& b) {
    // Triggers are ruled out first, which also keeps the fail zones themselves from being treated
    // as floors.
    if (b.isTrigger) return false;
    const int layer = b.gameObject().layer();
    // The layers are looked up by name on each call, so nothing here depends on the layer
    // numbering.
    for (const char* name : {"Obstacle", "Monster", "PrisonForGolem", "Player"})
        if (layer == engine::LayerFromName(name)) return false;
    return true;
}

// Is the world point inside the box's footprint (its own x and z), and where is its top?
bool OverFootprint(const engine::BoxCollider& b, const engine::Vec3& p, float margin, float* top) {
    // The test runs in the box's local space, so a rotated or scaled box needs no special
    // handling. The point's height is ignored: a point far above or below still counts as over the
    // box, and callers compare heights through `top`.
    const engine::Transform& t = b.transform();
    const engine::Vec3 local = t.InverseTransformPoint(p) - b.center;
    const engine::Vec3 half = b.size * 0.5f;
    const engine::Vec3 scale = t.lossyScale();
    // The margin is in world units while `local` is in box units, so it is divided by the scale: a
    // margin of 0.6 on an axis scaled by 2 becomes 0.3. A zero scale gets no margin, which avoids
    // dividing by zero.
    const float mx = scale.x != 0.f ? margin / std::fabs(scale.x) : 0.f;
    const float mz = scale.z != 0.f ? margin / std::fabs(scale.z) : 0.f;
    if (std::fabs(local.x) > half.x + mx || std::fabs(local.z) > half.z + mz) return false;
    // World height of the middle of the top face, written only when the point is inside the
    // footprint. On a tilted box the height at the point itself would differ.
    if (top) *top = t.TransformPoint(b.center + engine::Vec3(0.f, half.y, 0.f)).y;
    return true;
}

}  // namespace

// Places probe points just outside the four sides of each walkable box and asks of each point
// whether something solid holds the character there and, if not, whether a fail zone lies below.
// Inactive boxes are included both as floors and as support, so a hidden stand counts as if it
// were present.
void StageValidator::ValidateFailZones(const engine::GameObject& stage, const std::string& label,
                                       std::vector<std::string>& out) {
    std::vector<engine::BoxCollider*> boxes, zones;
    stage.GetComponentsInChildren(boxes, /*includeInactive=*/true);
    // A zone is a trigger box with a Fog on the same object. The zones are gathered before the
    // floor loop because each floor is tested against all of them.
    for (engine::BoxCollider* b : boxes)
        if (b && b->isTrigger && b->GetComponent<Fog>()) zones.push_back(b);
    for (engine::BoxCollider* floor : boxes) {
        if (!floor || !Walkable(*floor)) continue;
        const engine::Transform& t = floor->transform();
        const engine::Vec3 half = floor->size * 0.5f;
        const engine::Vec3 scale = t.lossyScale();
        // A floor flattened to nothing on x or z has no usable edge, and the divisions below would
        // be by zero.
        if (scale.x == 0.f || scale.z == 0.f) continue;
        // Points just beyond each edge of the top face, about one unit apart.
        const float outX = half.x + kEdgeProbe / std::fabs(scale.x), outZ = half.z + kEdgeProbe / std::fabs(scale.z);
        // Number of steps along a side, from its world length rounded up. A box 4 long at scale 1
        // has half.x 2, so nx is 4 and the probes stand at -2, -1, 0, 1 and 2. The minimum of 1
        // keeps the divisor above zero and still probes both ends of a very short side.
        const int nx = std::max(1, int(std::ceil(2.f * half.x * std::fabs(scale.x))));
        const int nz = std::max(1, int(std::ceil(2.f * half.z * std::fabs(scale.z))));
        std::vector<engine::Vec3> probes;
        for (int i = 0; i <= nx; ++i) {
            // Runs from -half.x to +half.x inclusive, so both ends of the side are probed. Each x
            // gives two probes, one beyond each z side.
            const float x = -half.x + 2.f * half.x * float(i) / float(nx);
            probes.push_back({x, half.y, outZ});
            probes.push_back({x, half.y, -outZ});
        }
        for (int i = 0; i <= nz; ++i) {
            const float z = -half.z + 2.f * half.z * float(i) / float(nz);
            probes.push_back({outX, half.y, z});
            probes.push_back({-outX, half.y, z});
        }
        // Reference height for both tests below: support may lie slightly under it, while a fail
        // zone's top has to be under it.
        const float floorTop = t.TransformPoint(floor->center + engine::Vec3(0.f, half.y, 0.f)).y;
        for (const engine::Vec3& lp : probes) {
            const engine::Vec3 p = t.TransformPoint(floor->center + lp);
            // Beyond the edge there is more to stand on, or a wall to stop at: no drop there.
            bool held = false;
            for (engine::BoxCollider* other : boxes) {
                // Solid boxes of all layers count here, not just walkable ones, because a wall
                // stops the character as well as a floor does. The floor itself is left out.
                if (!other || other == floor || other->isTrigger) continue;
                float top = 0.f;
                // Half a unit of step down still counts as held. With floorTop at 0, a neighbour
                // whose top is at -0.4 holds the character and one at -0.6 does not. There is no
                // upper limit, so a tall wall holds too.
                if (OverFootprint(*other, p, 0.f, &top) && top >= floorTop - 0.5f) { held = true; break; }
            }
            if (held) continue;
            bool caught = false;
            for (engine::BoxCollider* zone : zones) {
                float top = 0.f;
                // The zone must start strictly below the floor's top. One that reaches the walking
                // height or higher does not count as catching the fall.
                if (OverFootprint(*zone, p, 0.f, &top) && top < floorTop) { caught = true; break; }
            }
            if (!caught) {
                char where[96];
                // Only x and z are printed, which is enough to find the spot on the named floor.
                std::snprintf(where, sizeof where, "(%.1f, %.1f)", double(p.x), double(p.z));
                Add(out, label, floor->gameObject(),
                    std::string("walking off this floor at ") + where +
                        " falls past every fail zone (put a FailZone under every walkable edge)");
                break;  // one line per floor
            }
        }
    }
}

// Stage rules come first for all slots and framing lines after them, so one stage's findings can
// appear in two places in the result.
std::vector<std::string> StageValidator::Validate(engine::World& world) {
    std::vector<std::string> out;
    InGameManager* game = world.scene().FindObjectOfType<InGameManager>(true);
    // Without the manager there is no stage list, so this single line is the whole result.
    if (!game) {
        out.push_back("scene: no InGameManager, so no stage list to check");
        return out;
    }
    const auto& stages = game->m_stageObj;
    // A short list is reported but does not stop the run; the slots that exist are still checked.
    if (int(stages.size()) < kMinStages)
        Add(out, "scene", game->gameObject(),
            "m_stageObj holds " + std::to_string(stages.size()) + " stages; at least " + std::to_string(kMinStages) +
                " are needed (the endless phase draws slots 11 to 16)");
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // Slots are counted from 1 in the messages and in ValidateFraming, while m_stageObj is
        // indexed from 0: m_stageObj[10] is slot 11.
        std::string slot = "slot " + std::to_string(i + 1);
        if (!stages[i]) {
            out.push_back(slot + ": m_stageObj[" + std::to_string(i) + "] is empty");
            continue;
        }
        ValidateStage(*stages[i], stages[i]->name() + " (" + slot + ")", out);
    }
    // Framing depends on the scene's own camera, so a scene without a CameraManager gets no
    // framing lines.
    if (const CameraManager* cam = world.scene().FindObjectOfType<CameraManager>(true))
        for (std::size_t i = 0; i < stages.size(); ++i)
            if (stages[i]) ValidateFraming(*cam, *stages[i], int(i + 1), stages[i]->name() + " (slot " + std::to_string(i + 1) + ")", out);
    return out;
}

// Works out the camera's view for each checked screen shape and asks the framing code whether the
// stage's marks fit. Only shapes that fail add lines, one for each line Misplaced returns.
void StageValidator::ValidateFraming(const CameraManager& cam, const engine::GameObject& stage, int slot,
                                     const std::string& label, std::vector<std::string>& out) {
    const engine::Camera* camera = cam.GetComponent<engine::Camera>();
    const engine::GameObject* start = nullptr;
    Walk(stage, [&](const engine::GameObject& o) {
        // Keeps the first tagged object in walk order; ValidateStage is what reports duplicates.
        if (!start && o.CompareTag(kStartTag)) start = &o;
    });
    if (!camera || !start) return;  // the start-point rule above reports a missing start
    const std::vector<framing::Mark> marks = framing::StageMarks(stage);
    for (const float aspect : kFramingAspects) {
        const framing::View view = framing::ViewOf(*camera, cam.transform().rotation(), aspect);
        // Slot 1 is the first stage a new player meets, with its hint plate at the bottom.
        const std::vector<framing::Cover> covers = framing::PlayCovers(aspect, slot == 1);
        // The wanted camera position is the start point plus the camera's own offset. The result
        // carries the position actually reached, and Misplaced below judges the marks from there.
        const framing::Result r = framing::Frame(view, start->transform().position() + cam.m_offset, marks, covers);
        if (r.framed) continue;
        char shape[48];
        // Two decimals are enough to tell the shapes apart: 9/16 prints as 0.56 and 9/19.5 as
        // 0.46.
        std::snprintf(shape, sizeof shape, "on a %.2f-wide screen", double(aspect));
        for (const std::string& line : framing::Misplaced(view, r.position, marks, covers))
            out.push_back(label + ": " + line + " at the start of play " + shape +
                          ", even with the camera pulled back its furthest (keep every switch, lever, door, enemy, "
                          "cannon and the goal in view)");
    }
}

void StageValidator::ValidateStage(const engine::GameObject& stage, const std::string& label,
                                   std::vector<std::string>& out) {
    const MapManager* map = stage.GetComponent<MapManager>();
    if (!map) Add(out, label, stage, "a stage root needs a MapManager");
    // Worked out once for the whole stage and passed to the enemy rules. With no MapManager it is
    // false, and the remaining checks still run.
    const bool hasNav = map && map->m_navMeshSurface;

    int starts = 0;
    // One walk serves several rules: it counts start points, checks positions, and runs the
    // obstacle and enemy checks on each object.
    Walk(stage, [&](const engine::GameObject& o) {
        if (o.CompareTag(kStartTag)) ++starts;
        const engine::Vec3 p = o.transform().position();
        // The finite tests are needed beside the range tests: a comparison with NaN is false, so a
        // NaN coordinate would otherwise pass as inside the box.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || std::fabs(p.x) > kWorldHalfSize ||
            std::fabs(p.y) > kWorldHalfSize || std::fabs(p.z) > kWorldHalfSize) {
            char where[96];
            // The %g form keeps huge values short and prints NaN and infinity readably.
            std::snprintf(where, sizeof where, "(%g, %g, %g)", double(p.x), double(p.y), double(p.z));
            Add(out, label, o,
                std::string("position ") + where + " is outside the world box (every coordinate within +-" +
                    std::to_string(int(kWorldHalfSize)) + ")");
        }
        std::vector<ObstacleManager*> obstacles;
        o.GetComponents(obstacles);
        for (ObstacleManager* ob : obstacles)
            if (ob) ValidateObstacle(*ob, label, out);
        EnemyStageRules::Check(o, hasNav, label, out);
    });
    ValidateFailZones(stage, label, out);
    // Tested after the walk, when the count is complete. Both none and several are reported,
    // against the stage root.
    if (starts != 1)
        Add(out, label, stage,
            std::string("a stage needs exactly one object tagged \"") + kStartTag + "\" (found " + std::to_string(starts) + ")");
}

// Checks the references an obstacle needs for its type, then the lists whose lengths depend on one
// another. The rules are independent, so one obstacle can add several lines.
void StageValidator::ValidateObstacle(const ObstacleManager& ob, const std::string& label, std::vector<std::string>& out) {
    using Type = ObstacleManager::eObstacleType;
    const engine::GameObject& o = ob.gameObject();

    CheckEntries(ob.m_appearStandObj, "m_appearStandObj", label, o, out);
    CheckEntries(ob.m_disappearStandObj, "m_disappearStandObj", label, o, out);
    CheckEntries(ob.m_openDoorObj, "m_openDoorObj", label, o, out);
    CheckEntries(ob.m_closeDoorObj, "m_closeDoorObj", label, o, out);
    CheckEntries(ob.m_doorGemRdr, "m_doorGemRdr", label, o, out);

    // The missing renderer is tested first, so materialCount is read only when there is a
    // renderer.
    if (ob.m_obstacleType == Type::Lever) {
        if (!ob.m_switchRdr)
            Add(out, label, o, "a lever needs its renderer (m_switchRdr)");
        else if (ob.m_switchRdr->materialCount() < 2)
            Add(out, label, o,
                "a lever's renderer needs two materials, the second glows when pulled (it has " +
                    std::to_string(ob.m_switchRdr->materialCount()) + ")");
        if (!ob.m_leverEffect) Add(out, label, o, "a lever needs its pull effect (m_leverEffect)");
    }
    // Only a SwitchOpen with m_isNormal off is the fake kind; a normal one may leave the effect
    // empty.
    if (ob.m_obstacleType == Type::SwitchOpen && !ob.m_isNormal && !ob.m_abnoramlEffect)
        Add(out, label, o, "a fake switch needs its puff effect (m_abnoramlEffect)");
    if (ob.m_obstacleType == Type::Goal && !ob.m_portalTf && o.transform().childCount() == 0)
        Add(out, label, o, "a goal needs a portal (m_portalTf or a first child)");

    // Door-opening effects come in pairs: door n plays a pair at places (n, n+1) for even n and
    // (n+1, n+2) for odd n, so one door needs 2 effects and two or more need 4.
    const int doors = int(ob.m_openDoorObj.size());
    // An empty effect list means the doors open without effects, and then the places are not
    // checked either.
    if (doors > 0 && !ob.m_doorOpenEffect.empty()) {
        const int effectsNeeded = doors == 1 ? 2 : 4;
        // A null entry fails the rule even when the list is long enough. The message counts filled
        // entries only: four entries with one null are reported as 3.
        if (int(ob.m_doorOpenEffect.size()) < effectsNeeded || NullEntries(ob.m_doorOpenEffect))
            Add(out, label, o,
                "door-opening effects come in pairs: " + std::to_string(doors) + " door(s) need " +
                    std::to_string(effectsNeeded) + " effects (m_doorOpenEffect has " +
                    std::to_string(ob.m_doorOpenEffect.size() - NullEntries(ob.m_doorOpenEffect)) + ")");
        const int last = doors - 1;
        // The last door sets the highest place used. One door has last 0 and needs 2 places; two
        // doors have last 1, which uses places 2 and 3, so 4; three doors also need 4; four doors
        // have last 3 and need 6.
        const int placesNeeded = last % 2 == 0 ? last + 2 : last + 3;
        if (int(ob.m_doorOpenTf.size()) < placesNeeded || NullEntries(ob.m_doorOpenTf))
            Add(out, label, o,
                "door-effect places come in pairs: " + std::to_string(doors) + " door(s) need " +
                    std::to_string(placesNeeded) + " places (m_doorOpenTf has " +
                    std::to_string(ob.m_doorOpenTf.size() - NullEntries(ob.m_doorOpenTf)) + ")");
    }

    // Every raised stand after the first plays the effect before it in the list.
    for (std::size_t k = 1; k < ob.m_appearStandObj.size(); ++k) {
        // Stand 1 needs effect 0, stand 2 needs effect 1, and stand 0 needs none. The length is
        // tested before the entry is read, so a short list is reported and not read past its end.
        if (k - 1 >= ob.m_appearStandEffect.size() || !ob.m_appearStandEffect[k - 1]) {
            Add(out, label, o,
                "raised stand " + std::to_string(k) + " needs its effect m_appearStandEffect[" + std::to_string(k - 1) + "]");
        }
    }

    // The prison is optional; only one that is set has its children counted.
    if (ob.m_tfPrision && ob.m_tfPrision->childCount() < 3)
        Add(out, label, o,
            "the prison " + engine::ObjectPath(&ob.m_tfPrision->gameObject()) +
                " needs three children (roof, and the two parts shown with it); it has " +
                std::to_string(ob.m_tfPrision->childCount()));

    // The emptiness test has to come before the read of entry 0.
    if (!ob.m_doorGemRdr.empty() && (ob.m_doorGemMtrl.empty() || !ob.m_doorGemMtrl[0]))
        Add(out, label, o, "a switch that lights door gems needs a gem material (m_doorGemMtrl[0])");
}
