#include "flow/AsyncSceneTransfer.h"

#include "engine/core/World.h"

void AsyncSceneTransfer::Reflect(engine::TypeBuilder<AsyncSceneTransfer>& t) {
    t.Field("sceneName", &AsyncSceneTransfer::sceneName)
        .Method("Transfer", &AsyncSceneTransfer::Transfer)
        .RoutineMethod("LoadAsyncScene", &AsyncSceneTransfer::LoadAsyncScene);
}

void AsyncSceneTransfer::Start() { uniqueInstance = this; }

void AsyncSceneTransfer::OnDestroy() {
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void AsyncSceneTransfer::LoadGameScene(bool) {
    // The remote settings complete after every fetch attempt; a second completion must not
    // start a second load of the same scene (it would build the game scene twice).
    if (m_loadRequested) return;
    m_loadRequested = true;
    sceneName = kGameScene;
    StartCoroutine(LoadAsyncScene());
}

engine::Routine AsyncSceneTransfer::LoadAsyncScene() {
    async = &engine::world().LoadSceneAsync(sceneName);
    async->allowSceneActivation = m_transferRequested;
    co_await engine::NextFrame{};
}

void AsyncSceneTransfer::Transfer() {
    m_transferRequested = true;
    if (async) async->allowSceneActivation = true;
}
