#pragma once
// The scene's sound singleton.
// Minimal for now: the row of pre-placed effect sources that other components play by slot;
// the music, the one-off players and the switches are filled in with the sound settings.
#include <vector>

#include "common/eEffect.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class SoundManager : public engine::Component {
public:
    using eEffect = ::eEffect;

    static void Reflect(engine::TypeBuilder<SoundManager>& t) {
        t.Field("m_effectSnd", &SoundManager::m_effectSnd);
    }

    static inline SoundManager* uniqueInstance = nullptr;

    // Pre-placed effect sources, played directly by slot.
    std::vector<engine::AudioSource*> m_effectSnd;

    void Start() override { uniqueInstance = this; }
    void OnDestroy() override {
        if (uniqueInstance == this) uniqueInstance = nullptr;
    }
};
