/*
 * Rebuilds the stage's navigation mesh on each activation and again on SetNavMesh, which then
 * starts a coroutine that waits, rebuilds once more and resets the listed objects.
 */
#include "flow/MapManager.h"

#include "engine/nav/NavMeshSurface.h"
#include "flow/ResetPos.h"
#include "flow/StandProduction.h"

void MapManager::Reflect(engine::TypeBuilder<MapManager>& t) {
    t.Field("m_restPos", &MapManager::m_restPos)
        .Field("m_standPdc", &MapManager::m_standPdc)
        .Field("m_navMeshSurface", &MapManager::m_navMeshSurface)
        .Method("SetNavMesh", &MapManager::SetNavMesh)
        .RoutineMethod("PlayerAppear", &MapManager::PlayerAppear);
}

MapManager::MapManager() : m_delayTime(0.5f) {}

void MapManager::RebuildNavMesh() {
    if (!m_navMeshSurface) return;
    m_navMeshSurface->RemoveData();
    m_navMeshSurface->BuildNavMesh();
}

// Every activation of the stage: the stage's pieces are back in place, so is its mesh.
void MapManager::OnEnable() { RebuildNavMesh(); }

void MapManager::Start() { uniqueInstance = this; }

void MapManager::OnDestroy() {
    // A newer map may have taken the pointer in its own Start, so an older one being destroyed
    // must leave it alone.
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void MapManager::SetNavMesh() {
    RebuildNavMesh();
    // The routine is started by name, so this string must match the one registered in Reflect.
    StartCoroutine("PlayerAppear");
}

engine::Routine MapManager::PlayerAppear() {
    co_await m_delayTime;
    RebuildNavMesh();
    for (ResetPos* r : m_restPos)
        if (r) r->ResetPosition();
}
