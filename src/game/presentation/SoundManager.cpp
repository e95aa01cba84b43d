#include "presentation/SoundManager.h"

#include "common/GamePrefs.h"
#include "common/PrefKeys.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
    t.Field("m_effectClips", &SoundManager::m_effectClips)
        .Field("m_effectSnd", &SoundManager::m_effectSnd)
        .Field("m_ltEffectPlayer", &SoundManager::m_ltEffectPlayer)
        .Method("SetBgmSound", &SoundManager::SetBgmSound)
        .Method("SetEffectSound", &SoundManager::SetEffectSound)
        .Method("SetVibrate", &SoundManager::SetVibrate)
        .Method("LoadVibrate", &SoundManager::LoadVibrate);
}

void SoundManager::Start() {
    uniqueInstance = this;
    m_ltEffectPlayer.clear();
}

void SoundManager::OnDestroy() {
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void SoundManager::PlayEffectSound(eEffect a_type, float a_vol, bool a_isLoop) {
    engine::GameObject& player = gameObject().scene().CreateObject("EffectSound", &transform());
    auto* source = player.AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    // None (and anything past the table) has no clip: the player is made but stays silent.
    const auto index = std::size_t(a_type);
    source->clip = index < m_effectClips.size() ? m_effectClips[index] : nullptr;
    source->volume = a_vol;
    source->loop = a_isLoop;
    // The clock sound lines up with the clock's spin, which starts a little later.
    if (a_type == eEffect::Clock)
        source->PlayDelayed(0.4f);
    else
        source->Play();
    m_ltEffectPlayer.push_back(source);
}

void SoundManager::SetBgmSound() {
    m_isBgmOn = !m_isBgmOn;
    LoadBgmSound(m_isBgmOn);
}

void SoundManager::LoadBgmSound(bool a_isOn) {
    auto* music = GetComponent<engine::AudioSource>();
    if (!music) return;
    // Play on a paused source resumes it, so the track carries on where it stopped.
    if (a_isOn)
        music->Play();
    else
        music->Pause();
}

void SoundManager::SetEffectSound() {
    m_isEffectOn = !m_isEffectOn;
    LoadEffectSound(m_isEffectOn);
}

void SoundManager::LoadEffectSound(bool a_isOn) {
    for (engine::AudioSource* s : m_effectSnd)
        if (s) s->SetEnabled(a_isOn);
}

void SoundManager::SetVibrate() {
    m_isVibrateOn = !m_isVibrateOn;
    // Stored on every press; nothing reads it back.
    GamePrefs::SetInt(PrefKeys::SetVibrate, m_isVibrateOn ? 1 : 0);
    LoadVibrate();
}

void SoundManager::LoadVibrate() {}
