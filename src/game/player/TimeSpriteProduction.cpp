#include "player/TimeSpriteProduction.h"

#include "common/EffectSlot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "player/PlayerManager.h"

using engine::Vec3;

namespace {
const Vec3 kAbovePlayer{0.f, 15.5f, 0.f};
// Serves as both the fade length and the m_timeDelay wait, so changing it stretches the whole
// closing sequence in CorTimeColor.
constexpr float kFadeTime = 0.225f;
constexpr float kShownAlpha = 0.55f;
}  // namespace

void TimeSpriteProduction::Reflect(engine::TypeBuilder<TimeSpriteProduction>& t) {
    t.Field("m_hourTime", &TimeSpriteProduction::m_hourTime)
        .Field("m_minTime", &TimeSpriteProduction::m_minTime)
        .Field("m_spriteRdr", &TimeSpriteProduction::m_spriteRdr)
        .Field("m_hourTf", &TimeSpriteProduction::m_hourTf)
        .Field("m_minTf", &TimeSpriteProduction::m_minTf)
        .Field("thePlayer", &TimeSpriteProduction::thePlayer)
        .Method("StartTimeBack", &TimeSpriteProduction::StartTimeBack)
        .RoutineMethod("CorTimeBack", &TimeSpriteProduction::CorTimeBack)
        .RoutineMethod("CorTimeColor", &TimeSpriteProduction::CorTimeColor)
        .RoutineMethod("CorHour", &TimeSpriteProduction::CorHour)
        .RoutineMethod("CorMin", &TimeSpriteProduction::CorMin);
}

TimeSpriteProduction::TimeSpriteProduction() : m_timeDelay(kFadeTime) {}

void TimeSpriteProduction::Start() { uniqueInstance = this; }

// The check keeps a clock that is destroyed late from clearing the pointer after another one has
// claimed it in Start.
void TimeSpriteProduction::OnDestroy() {
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

// Touches at most the first three entries and skips null ones. The tween targets white, so a
// sprite's own tint is lost along with its old alpha.
void TimeSpriteProduction::FadeSprites(float a_alpha) {
    for (std::size_t i = 0; i < 3 && i < m_spriteRdr.size(); ++i)
        if (m_spriteRdr[i]) engine::DOColor(*m_spriteRdr[i], engine::Color(1.f, 1.f, 1.f, a_alpha), kFadeTime);
}

void TimeSpriteProduction::OnEnable() {
    // The character that has started is the one a scene search would find; the search walks the
    // whole scene, and the clock shows at every walk.
    if (!thePlayer) thePlayer = PlayerManager::uniqueInstance;
    if (!thePlayer) thePlayer = gameObject().scene().FindObjectOfType<PlayerManager>(true);
    // Every showing starts from the same face: nothing, then a pop past full size.
    engine::Transform& tf = transform();
    tf.SetLocalScale(Vec3(0.f));
    engine::DOScale(tf, 2.2f, 0.15f)
        .OnStart([&tf] { tf.SetLocalScale(Vec3(0.f)); })
        .OnComplete([&tf] { engine::DOScale(tf, 1.1f, 0.1f); });
    FadeSprites(kShownAlpha);
    if (m_hourTf) m_hourTf->SetLocalEulerAngles(Vec3(0.f, 0.f, 15.f));
    if (m_minTf) m_minTf->SetLocalEulerAngles(Vec3(0.f, 0.f, 100.f));
    m_timeBack = StartCoroutine(CorTimeBack());
}

void TimeSpriteProduction::OnDisable() {
    // Deactivation ends every routine of the clock; the handles just go stale.
    if (m_hour) StopCoroutine(m_hour);
    if (m_min) StopCoroutine(m_min);
    // A pop-in still under way must not grow the hidden clock (or the next showing).
    engine::DOKill(transform(), false);
    transform().SetLocalScale(Vec3(0.f));
}

void TimeSpriteProduction::SetActive(bool a_active) { gameObject().SetActive(a_active); }

void TimeSpriteProduction::StartTimeBack() {
    if (EffectSourceEnabled(eEffectSlot::RewindClock)) {
        PlayEffectSlot(eEffectSlot::RewindClock);
        PlayEffectSlot(eEffectSlot::RewindClockWarp, false);
    }
    m_color = StartCoroutine(CorTimeColor());
    m_hour = StartCoroutine(CorHour());
    m_min = StartCoroutine(CorMin());
}

engine::Routine TimeSpriteProduction::CorTimeBack() {
    while (true) {
        if (thePlayer) transform().SetPosition(thePlayer->transform().position() + kAbovePlayer);
        co_await engine::NextFrame{};
    }
}

engine::Routine TimeSpriteProduction::CorHour() {
    while (true) {
        // A fixed turn per frame: the hands go faster at a higher frame rate.
        if (m_hourTf) m_hourTf->Rotate(Vec3(0.f, 0.f, m_hourTime), engine::Space::Self);
        co_await engine::NextFrame{};
    }
}

// Like CorHour, this loop has no exit of its own and turns the hand until OnDisable stops it.
engine::Routine TimeSpriteProduction::CorMin() {
    while (true) {
        if (m_minTf) m_minTf->Rotate(Vec3(0.f, 0.f, m_minTime), engine::Space::Self);
        co_await engine::NextFrame{};
    }
}

// Holds for four waits before fading: one ahead of the loop, two in its first pass and one in the
// second, where count reaches 2. At 0.225 s each, the fade-out starts after about 0.9 s and the
// object is hidden at about 1.125 s.
engine::Routine TimeSpriteProduction::CorTimeColor() {
    FadeSprites(kShownAlpha);
    int count = 0;
    co_await m_timeDelay;
    while (true) {
        co_await m_timeDelay;
        ++count;
        if (count >= 2) break;
        co_await m_timeDelay;
    }
    FadeSprites(0.f);
    // Gives the fade-out its full length; deactivating sooner would cut it off.
    co_await m_timeDelay;
    engine::Coroutine follow = m_timeBack;
    gameObject().SetActive(false);
    if (follow) StopCoroutine(follow);
}
