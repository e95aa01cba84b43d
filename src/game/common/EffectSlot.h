#pragma once
// Plays one of the sound manager's pre-placed effect sources by slot. With effects switched off
// the sources are disabled; most callers then skip the slot (checkEnabled), the new-chapter
// jingle just plays on a disabled source, which stays silent.
#include <cstddef>

#include "presentation/SoundManager.h"

inline engine::AudioSource* EffectSource(int a_slot) {
    SoundManager* snd = SoundManager::uniqueInstance;
    if (!snd || a_slot < 0 || std::size_t(a_slot) >= snd->m_effectSnd.size()) return nullptr;
    return snd->m_effectSnd[std::size_t(a_slot)];
}

inline bool EffectSourceEnabled(int a_slot) {
    engine::AudioSource* s = EffectSource(a_slot);
    return s && s->enabled();
}

inline void PlayEffectSlot(int a_slot, bool a_checkEnabled = true) {
    engine::AudioSource* s = EffectSource(a_slot);
    if (!s || (a_checkEnabled && !s->enabled())) return;
    s->Play();
}
