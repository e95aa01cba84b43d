#pragma once
// The scene's sound singleton: the music source (an audio source on its own object), the row of
// pre-placed effect sources other components play by slot, the clip table of the one-off effect
// players, and the music, effect and vibration switches.
#include "engine/core/WorldLocal.h"
#include <vector>

#include "common/eEffect.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class SoundManager : public engine::Component {
public:
    using eEffect = ::eEffect;

    static void Reflect(engine::TypeBuilder<SoundManager>& t);

    static inline engine::WorldLocal<SoundManager*> uniqueInstance{nullptr};

    // Clips of PlayEffectSound, indexed by eEffect.
    std::vector<engine::AudioClip*> m_effectClips;
    // Pre-placed effect sources, played directly by slot (at least 14).
    std::vector<engine::AudioSource*> m_effectSnd;
    // Every source PlayEffectSound made, oldest first.
    std::vector<engine::AudioSource*> m_ltEffectPlayer;

    // The switches, on at every application start.
    static inline engine::WorldLocal<bool> m_isBgmOn{true};
    static inline engine::WorldLocal<bool> m_isEffectOn{true};
    // As stored; InGameManager::m_isVibrateOn is the one that gates haptics.
    static inline engine::WorldLocal<bool> m_isVibrateOn{true};

    void Start() override;
    void OnDestroy() override;

    // A one-off player: a new "EffectSound" child with its own source. Plays whatever the
    // effect switch says.
    void PlayEffectSound(eEffect a_type, float a_vol, bool a_isLoop);

    void SetBgmSound();
    // Plays (resuming where it paused) or pauses the music source on this object.
    void LoadBgmSound(bool a_isOn);
    void SetEffectSound();
    // Enables or disables every pre-placed effect source.
    void LoadEffectSound(bool a_isOn);
    void SetVibrate();
    void LoadVibrate();
};
