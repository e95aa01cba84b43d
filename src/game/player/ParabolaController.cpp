#include "player/ParabolaController.h"

#include "engine/physics/Rigidbody.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

void ParabolaController::Reflect(engine::TypeBuilder<ParabolaController>& t) { t.Base<sdk::ParabolaFollower>(); }

void ParabolaController::OnLanded() {
    if (PlayerManager* player = PlayerManager::uniqueInstance) player->ResetCanon();
    // The lift that re-enables the retry button fell into the flight, when input is ignored.
    if (InGameManager* game = InGameManager::uniqueInstance) game->SetRetryButton(true);
}

void ParabolaController::OnMoved() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        if (!body->isKinematic) body->SetVelocity(engine::Vec3(0.f));
    }
}
