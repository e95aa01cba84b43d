/*
 * Looks up the picture and the scene switch in Awake, then plays one tween sequence from Start.
 * With or without a picture, control ends in OnAnimComplete, which marks the splash finished and
 * starts the transfer if one was found.
 */
#include "flow/OrvaneSplash.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "flow/AsyncSceneTransfer.h"

void OrvaneSplash::Reflect(engine::TypeBuilder<OrvaneSplash>& t) {
    t.Field("image", &OrvaneSplash::image)
        .Field("sceneTransfer", &OrvaneSplash::sceneTransfer)
        .Method("OnAnimComplete", &OrvaneSplash::OnAnimComplete);
}

void OrvaneSplash::Awake() {
    image = GetComponent<engine::Image>();
    if (engine::GameObject* o = engine::FindObject(kTransferObject))
        sceneTransfer = o->GetComponent<AsyncSceneTransfer>();
    // Without them the start scene could never leave the splash: say which one is missing.
    if (!image) engine::log::Error("OrvaneSplash on \"" + name() + "\" has no Image on its object");
    if (!sceneTransfer)
        engine::log::Error(std::string("OrvaneSplash: no AsyncSceneTransfer on an object named \"") +
                           kTransferObject + "\"");
}

void OrvaneSplash::Start() {
    if (image) {
        // The fade starts from zero alpha, so the picture must be fully transparent before the
        // sequence runs.
        image->color = engine::Color(1.f, 1.f, 1.f, 0.f);
        // The callback hangs on the last fade, so it comes after 1 + 1 + 1 = 3 seconds.
        engine::DOSequence()
            .Append(engine::DOFade(*image, 1.f, kFadeSeconds))
            .AppendInterval(kHoldSeconds)
            .Append(engine::DOFade(*image, 0.f, kFadeSeconds).OnComplete([this] { OnAnimComplete(); }));
    } else {
        // With no picture there is no tween to call back, so the splash ends at once and the game
        // can still move on.
        OnAnimComplete();
    }
}

void OrvaneSplash::OnAnimComplete() {
    m_finished = true;
    if (sceneTransfer) sceneTransfer->Transfer();
}
