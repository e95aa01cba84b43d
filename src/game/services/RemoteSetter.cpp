#include "services/RemoteSetter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "flow/AsyncSceneTransfer.h"
#include "sdk/RemoteSettings.h"

namespace {
constexpr const char* kArrowInactiveKey = "UI_Arrow_Inactive";
// What a player gets when nothing was ever fetched.
constexpr bool kArrowInactiveDefault = true;
}  // namespace

void RemoteSetter::Reflect(engine::TypeBuilder<RemoteSetter>&) {}

void RemoteSetter::Start() {
    testStage = sdk::RemoteSettings::GetBool(kArrowInactiveKey, kArrowInactiveDefault);
    // Never unsubscribed while the component lives: a later fetch asks for the game scene again.
    m_handler = sdk::RemoteSettings::OnCompleted([this](bool updated, bool changed, int code) {
        HandleRemoteSettings(updated, changed, code);
    });
}

void RemoteSetter::OnDestroy() {
    // The handler points at this component; a destroyed component hears nothing more.
    if (m_handler) sdk::RemoteSettings::RemoveHandler(m_handler);
    m_handler = 0;
}

void RemoteSetter::HandleRemoteSettings(bool, bool, int) {
    testStage = sdk::RemoteSettings::GetBool(kArrowInactiveKey, kArrowInactiveDefault);
    ++m_loadRequests;
    // The only way from the start scene to the game scene. The transfer component may not have
    // had its first frame yet when a fetch completes very early: find it then.
    AsyncSceneTransfer* transfer = AsyncSceneTransfer::uniqueInstance;
    if (!transfer) transfer = gameObject().scene().FindObjectOfType<AsyncSceneTransfer>();
    if (transfer) transfer->LoadGameScene(testStage);
}
