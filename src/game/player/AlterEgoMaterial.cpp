/*
 * Gives the alter ego its own material: Awake finds the skinned renderer on the same object, and
 * Start, which runs later, assigns the shared material to it.
 */
#include "player/AlterEgoMaterial.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"

void AlterEgoMaterial::Reflect(engine::TypeBuilder<AlterEgoMaterial>& t) {
    t.Field("m_mtrlB_false", &AlterEgoMaterial::m_mtrlB_false).Field("m_skinMeshRdr", &AlterEgoMaterial::m_skinMeshRdr);
}

void AlterEgoMaterial::Awake() { m_skinMeshRdr = GetComponent<engine::SkinnedMeshRenderer>(); }

void AlterEgoMaterial::Start() {
    if (m_skinMeshRdr) m_skinMeshRdr->SetSharedMaterial(m_mtrlB_false);
}
