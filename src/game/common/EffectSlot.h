#pragma once
// Plays one of the sound manager's pre-placed effect sources by slot. With effects switched off
// the sources are disabled; most callers then skip the slot (checkEnabled), the new-chapter
// jingle just plays on a disabled source, which stays silent.
#include <cstddef>

#include "common/eEffectSlot.h"
#include "presentation/SoundManager.h"

inline engine::AudioSource* EffectSource(eEffectSlot a_slot) {
    SoundManager* snd = SoundManager::uniqueInstance;
    const auto index = std::size_t(a_slot);
    if (!snd || int(a_slot) < 0 || index >= snd->m_effectSnd.size()) return nullptr;
    return snd->m_effectSnd[index];
}

inline bool EffectSourceEnabled(eEffectSlot a_slot) {
    engine::AudioSource* s = EffectSource(a_slot);
    return s && s->enabled();
}

inline void PlayEffectSlot(eEffectSlot a_slot, bool a_checkEnabled = true) {
    engine::AudioSource* s = EffectSource(a_slot);
    if (!s || (a_checkEnabled && !s->enabled())) return;
    s->Play();
}
