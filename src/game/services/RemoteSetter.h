#pragma once
// The one remote setting, "UI_Arrow_Inactive", copied into the static variant flag testStage,
// and the start of the game-scene load once the remote settings have been fetched.
//
// The flag selects the game's variant: while true the joystick is shown half transparent during a
// touch instead of the direction arrow, and the goal leaves the rewind clock shown; the app
// events send it as "UX_Type". It is false until this component starts, then the cached or
// default (true) value, then the fetched one.
#include "engine/core/WorldLocal.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class RemoteSetter : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<RemoteSetter>& t);

    // Read by the joystick, the goal and the app events. Written here (tests set it directly).
    static inline engine::WorldLocal<bool> testStage{false};

    void Start() override;
    void OnDestroy() override;
    void HandleRemoteSettings(bool a_wasUpdatedFromServer, bool a_settingsChanged, int a_serverResponse);

    // Load requests made by HandleRemoteSettings during this component's life.
    int loadRequests() const { return m_loadRequests; }

private:
    int m_handler = 0;
    int m_loadRequests = 0;
};
