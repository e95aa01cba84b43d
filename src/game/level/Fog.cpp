/*
 * Ends the current try through GameFail when a collider on the Player layer enters the trigger;
 * without an InGameManager instance nothing happens.
 */
#include "level/Fog.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "flow/InGameManager.h"

void Fog::Reflect(engine::TypeBuilder<Fog>&) {}

void Fog::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().layer() != engine::LayerFromName("Player")) return;
    if (InGameManager* game = InGameManager::uniqueInstance) game->GameFail();
}
