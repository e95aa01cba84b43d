/*
 * Checks one stage object for the set-up its enemy or cannon components need, and appends a
 * readable message to the caller's list for each broken rule. The component types are tested
 * independently, so an object carrying several gets the rules of each. A broken rule does not end
 * the check, so one pass can report several problems, and the object itself is only read. Whether
 * the stage has a nav mesh is passed in by the caller.
 */
#include "flow/EnemyStageRules.h"

#include "camera/CanonPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "level/GolemCPI.h"
#include "level/GolemCPIManager.h"
#include "level/GolemFindArea.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"
#include "level/MonsterManager.h"

namespace {

// The message reads label, object path, then rule, separated by colons, so each problem can be
// traced to its object in the stage.
void Add(std::vector<std::string>& out, const std::string& label, const engine::GameObject& o, const std::string& rule) {
    out.push_back(label + ": " + engine::ObjectPath(&o) + ": " + rule);
}

// An empty list contains no null and gives false, so callers test the size themselves.
template <class T> bool HasNull(const std::vector<T*>& list) {
    for (T* p : list)
        if (!p) return true;
    return false;
}

// The two tests are independent: an object without an agent, in a stage without a nav mesh, gets
// two messages. `what` starts the sentence, so it is passed with its article.
void CheckChaser(const engine::GameObject& o, const char* what, bool stageHasNav, const std::string& label,
                 std::vector<std::string>& out) {
    if (!o.GetComponent<engine::NavMeshAgent>()) Add(out, label, o, std::string(what) + " needs a NavMeshAgent to chase with");
    if (!stageHasNav)
        Add(out, label, o,
            std::string(what) + " chases over the nav mesh, but the stage's MapManager has no m_navMeshSurface");
}

void CheckMarkers(const std::vector<engine::GameObject*>& markers, const char* what, const engine::GameObject& o,
                  const std::string& label, std::vector<std::string>& out) {
    // The message gives the list's size, null entries included. When it says 4, the count is right
    // and at least one marker is null.
    if (markers.size() != 4 || HasNull(markers))
        Add(out, label, o,
            std::string(what) + " needs four direction markers in m_minePathObj (Right, Up, Left, Down); it has " +
                std::to_string(markers.size()));
}

}  // namespace

void EnemyStageRules::Check(const engine::GameObject& o, bool stageHasNav, const std::string& label,
                            std::vector<std::string>& out) {
    if (const GolemManager* g = o.GetComponent<GolemManager>()) {
        // Waypoints are required only in Patrol mode; one null entry fails the rule just as an
        // empty list does.
        if (g->m_monsterType == eMonsterType::Patrol && (g->m_tfPatrolPath.empty() || HasNull(g->m_tfPatrolPath)))
            Add(out, label, o, "a patrolling golem needs its waypoints (m_tfPatrolPath, none empty)");
        if (!g->m_tfExclamationMark) Add(out, label, o, "a golem needs its exclamation mark (m_tfExclamationMark)");
        if (!g->m_colliderFindPlayer)
            Add(out, label, o, "a golem needs its noticing sphere (m_colliderFindPlayer), or the reset cannot re-arm it");
        if (!o.GetComponent<engine::Rigidbody>() || !o.GetComponent<engine::BoxCollider>())
            Add(out, label, o, "a golem needs a rigid body and a box collider");
        // Golems are held to the chase rules in every mode, unlike monsters below, which need them
        // only in Follow mode with m_canMove set.
        CheckChaser(o, "a golem", stageHasNav, label, out);
    }
    if (const GolemFindArea* f = o.GetComponent<GolemFindArea>()) {
        if (!f->theGolem) Add(out, label, o, "a noticing sphere needs its golem (theGolem)");
        const engine::SphereCollider* s = o.GetComponent<engine::SphereCollider>();
        if (!s || !s->isTrigger) Add(out, label, o, "a noticing sphere needs a trigger SphereCollider");
    }
    if (const MonsterManager* m = o.GetComponent<MonsterManager>()) {
        if (!o.GetComponent<engine::Rigidbody>()) Add(out, label, o, "a monster needs a rigid body");
        if (m->m_monsterType == eMonsterType::Patrol && (m->m_patrolPathTf.empty() || HasNull(m->m_patrolPathTf)))
            Add(out, label, o, "a patrolling monster needs its waypoints (m_patrolPathTf, none empty)");
        if (m->m_monsterType == eMonsterType::Follow && m->m_canMove) CheckChaser(o, "a hunting monster", stageHasNav, label, out);
        // Direction None does not move, so a mine-mode monster set to it may go without markers.
        // Mines follow the same rule below.
        if (m->m_monsterType == eMonsterType::Mine && m->m_mineDirType != eMineDir::None)
            CheckMarkers(m->m_minePathObj, "a monster in mine mode", o, label, out);
    }
    if (const MineManager* m = o.GetComponent<MineManager>()) {
        if (!o.GetComponent<engine::Rigidbody>()) Add(out, label, o, "a mine needs a rigid body");
        if (m->m_mineType == eMonsterType::Mine && m->m_mineDirType != eMineDir::None)
            CheckMarkers(m->m_minePathObj, "a mine", o, label, out);
    }
    if (o.GetComponent<GolemCPIManager>()) {
        const engine::BoxCollider* box = o.GetComponent<engine::BoxCollider>();
        if (!box || !box->isTrigger) Add(out, label, o, "a golem run needs a trigger BoxCollider");
        // Only direct children are examined, and each one that is not a running golem gets its own
        // message with its index. A run without children passes.
        const engine::Transform& tf = o.transform();
        for (int i = 0; i < tf.childCount(); ++i)
            if (const engine::Transform* c = tf.GetChild(i); c && !c->gameObject().GetComponent<GolemCPI>())
                Add(out, label, o, "every child of a golem run must be a running golem (GolemCPI); child " +
                                       std::to_string(i) + " \"" + c->gameObject().name() + "\" is not");
    }
    if (const CanonPlatform* c = o.GetComponent<CanonPlatform>()) {
        // A missing root counts as 0 points, so the same rule reports it. Counts of 3, 5 and 7
        // pass; 1 is too few and 4 is even.
        const int points = c->m_parabolaRoot ? c->m_parabolaRoot->transform().childCount() : 0;
        if (points < 3 || points % 2 == 0)
            Add(out, label, o,
                "a cannon's flight path (m_parabolaRoot) needs an odd number of points, at least 3; it has " +
                    std::to_string(points));
        if (!c->m_canonTf) Add(out, label, o, "a cannon needs its barrel (m_canonTf)");
        // The renderer is optional, and without one the materials are not checked. Indices 0 and 1
        // are the armed and occupied looks, hence the minimum of two; further entries must not be
        // null either.
        if (c->m_platformRdr && (c->m_platformMtrl.size() < 2 || HasNull(c->m_platformMtrl)))
            Add(out, label, o, "a cannon with a platform renderer needs two materials (armed, busy) in m_platformMtrl");
        const engine::BoxCollider* box = o.GetComponent<engine::BoxCollider>();
        if (!box || !box->isTrigger) Add(out, label, o, "a cannon needs a trigger BoxCollider to step onto");
    }
}
