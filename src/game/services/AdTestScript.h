#pragma once
// A small panel for trying the ads by hand: when enabled it creates and shows the banner and
// loads both full-screen formats; its two buttons ask for an interstitial (through the time
// gate) and a rewarded video.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdTestScript : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<AdTestScript>& t);

    void OnEnable() override;
    void OnClickIS();
    void OnClickRV();
};
