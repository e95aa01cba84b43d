/*
 * Turns the player's touch on a floor switch, a lever or the goal into changes of the stage.
 * Trigger contact is dispatched by obstacle type; a switch or lever latches m_isSwitchClick, notes
 * the heights of the pieces it can raise, and then starts timed routines that launch tweens one
 * piece after another. While the latch is set, LateUpdate compares the pieces with their noted
 * heights and moves the character out of those that rose, or kills it if there is no room. The
 * goal uses none of this and hands over to the game state and the player at once.
 */
#include "level/ObstacleManager.h"

#include "camera/CameraManager.h"
#include "common/EffectSlot.h"
#include "common/eGameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "flow/InGameManager.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"
#include "level/PieceClearance.h"
#include "player/PlayerManager.h"
#include "player/TimeSpriteProduction.h"
#include "sdk/Haptics.h"
#include "services/RemoteSetter.h"


namespace {

// The factor scales the base colour past the usual 0 to 1 range on purpose of glow strength: blue
// comes out as 0.14, 0.646, 1.498 and the closing red as 6, 0.4, 0.4.
const engine::Color kBlueGlow = engine::Color(0.07f, 0.323f, 0.749f, 0.f) * 2.f;
const engine::Color kRedGlow = engine::Color(2.8f, 0.65f, 0.65f, 0.f) * 0.75f;
const engine::Color kCloseGlow = engine::Color(3.f, 0.2f, 0.2f, 0.f) * 2.f;
const engine::Color kLeverGlow = engine::Color(0.75f, 0.35f, 0.113f, 1.f) * 3.5f;
const engine::Color kFakeGrey(0.5f, 0.5f, 0.5f, 1.f);

// The pose is absolute in the parent's space, not an offset, so every lever ends in the same local
// place whatever its authored pose was.
const engine::Vec3 kLeverPulledPos(0.f, 0.25f, 0.3f);
const engine::Vec3 kLeverPulledEuler(-21.34f, 56.f, -27.72f);

bool OnPlayerLayer(const engine::GameObject& o) { return o.layer() == engine::LayerFromName("Player"); }

// The effect is moved before it plays, so its first particles already appear at the given world
// position.
void PlaceAndPlay(engine::ParticleSystem* effect, const engine::Vec3& worldPos) {
    if (!effect) return;
    effect->transform().SetPosition(worldPos);
    effect->Play();
}

// Writes to the renderer's own copy of material `index`; a renderer without one is skipped.
void SetOwnColor(engine::MeshRenderer* r, int index, const char* property, const engine::Color& c) {
    if (!r) return;
    if (engine::Material* m = r->material(index)) m->SetColor(property, c);
}

// An index past the end gives null, the same answer as an empty slot, so callers need one check
// and the lists may differ in length.
template <class T> T* At(const std::vector<T*>& list, std::size_t i) { return i < list.size() ? list[i] : nullptr; }

}  // namespace

void ObstacleManager::Reflect(engine::TypeBuilder<ObstacleManager>& t) {
    // The names stand in the order of the enum's values, 0 to 9; a new value needs its name at the
    // matching place.
    engine::TypeRegistry::Get().RegisterEnum<eObstacleType>({"AppearStand", "DisappearStand", "OpenDoor", "CloseDoor",
                                                             "SwitchOpen", "Goal", "SwitchClose", "Lever", "Prison",
                                                             "None"});
    // The coroutine handles, the prison sequence, the wait times and the noted heights are not
    // registered here.
    t.Field("m_obstacleType", &ObstacleManager::m_obstacleType)
        .Field("m_leverEffect", &ObstacleManager::m_leverEffect)
        .Field("m_appearStandObj", &ObstacleManager::m_appearStandObj)
        .Field("m_isPuszzle", &ObstacleManager::m_isPuszzle)
        .Field("m_appearStandEffect", &ObstacleManager::m_appearStandEffect)
        .Field("m_appearY", &ObstacleManager::m_appearY)
        .Field("m_disappearStandObj", &ObstacleManager::m_disappearStandObj)
        .Field("m_openDoorObj", &ObstacleManager::m_openDoorObj)
        .Field("m_closeDoorObj", &ObstacleManager::m_closeDoorObj)
        .Field("m_doorOpenTf", &ObstacleManager::m_doorOpenTf)
        .Field("m_doorOpenEffect", &ObstacleManager::m_doorOpenEffect)
        .Field("m_golemMgr", &ObstacleManager::m_golemMgr)
        .Field("m_mineMgr", &ObstacleManager::m_mineMgr)
        .Field("m_switchColorType", &ObstacleManager::m_switchColorType)
        .Field("m_isSwitchClick", &ObstacleManager::m_isSwitchClick)
        .Field("m_isNormal", &ObstacleManager::m_isNormal)
        .Field("m_abnoramlEffect", &ObstacleManager::m_abnoramlEffect)
        .Field("m_switchRdr", &ObstacleManager::m_switchRdr)
        .Field("m_doorGemRdr", &ObstacleManager::m_doorGemRdr)
        .Field("m_doorGemMtrl", &ObstacleManager::m_doorGemMtrl)
        .Field("m_tfPrision", &ObstacleManager::m_tfPrision)
        .Field("m_moveY", &ObstacleManager::m_moveY)
        .Field("m_portalTf", &ObstacleManager::m_portalTf)
        .Field("m_prisonRoofAcitve", &ObstacleManager::m_prisonRoofAcitve)
        .Field("m_boxCollider", &ObstacleManager::m_boxCollider)
        .Field("theCamera", &ObstacleManager::theCamera)
        .Method("StopCoroute", &ObstacleManager::StopCoroute)
        .RoutineMethod("SetAppearObstacle", &ObstacleManager::SetAppearObstacle)
        .RoutineMethod("SetDisappearObstacle", &ObstacleManager::SetDisappearObstacle);
}

// Pauses after each door (0.25 s), each sinking stand (0.1 s) and each appearing stand (0.5 s).
ObstacleManager::ObstacleManager() : m_delayTime0(0.25f), m_delayTime1(0.1f), m_delayTimeStand(0.5f) {}

// The collider and camera fields are overwritten here whatever they held before, while an authored
// portal is kept and child 0 serves only as the fallback.
void ObstacleManager::Start() {
    m_boxCollider = GetComponent<engine::BoxCollider>();
    theCamera = engine::FindObjectOfType<CameraManager>();
    if (m_obstacleType == eObstacleType::Goal && !m_portalTf) m_portalTf = transform().GetChild(0);
}

// Must run before the routines start, so that the heights are those at rest. Sinking stands are
// left out because they only go down. The list is rebuilt from nothing on each use.
void ObstacleManager::NotePieceHeights() {
    m_pieceHeights.clear();
    PlayerManager* player = PlayerManager::uniqueInstance;
    const bool bodyOn = player && player->m_boxCollider && player->m_boxCollider->isActiveAndEnabled();
    auto note = [&](engine::Transform* t, bool ring) {
        if (!t) return;
        // Decided once, before the prison moves, and reused on every later frame. The bodyOn test
        // comes first because it also proves that the player and its collider exist.
        const bool held = ring && bodyOn &&
                          piece_clearance::InsideRing({piece_clearance::SolidBoxes(*t), t, nullptr}, *player->m_boxCollider);
        m_pieceHeights.push_back({t, ring, t->position().y, held});
    };
    for (engine::GameObject* stand : m_appearStandObj)
        if (stand) note(&stand->transform(), false);
    for (engine::GameObject* door : m_closeDoorObj)
        if (door) note(&door->transform(), false);
    for (engine::GameObject* door : m_openDoorObj)
        if (door) note(&door->transform(), false);
    note(m_tfPrision, true);
}

void ObstacleManager::LateUpdate() {
    // The pieces move only after a use, and the level reset that re-arms the switch puts them back.
    if (!m_isSwitchClick) {
        // With the list empty, the pieces' return to their places is not mistaken for a rise, and
        // the next use starts from fresh heights.
        m_pieceHeights.clear();
        return;
    }
    ClearCharacterOfRisingPieces();
}

void ObstacleManager::ClearCharacterOfRisingPieces() {
    PlayerManager* player = PlayerManager::uniqueInstance;
    // A character whose body is off (the rewind's flight, the cannon, the clear) passes through.
    const bool bodyOn = player && !player->m_isDeath && player->m_boxCollider &&
                        player->m_boxCollider->isActiveAndEnabled();
    for (PieceHeight& h : m_pieceHeights) {
        const float y = h.piece->position().y;
        // The small margin hides rounding noise: going from 1.0 to 1.00005 is no rise, going from
        // 1.0 to 1.01 is.
        const bool rose = y > h.y + 1e-4f;
        // Stored even when the rest is skipped, so a rise that happened while the body was off is
        // not counted later, when the body is on again.
        h.y = y;
        if (!rose || !bodyOn || !h.piece->gameObject().activeInHierarchy()) continue;
        piece_clearance::Piece piece{piece_clearance::SolidBoxes(*h.piece), h.ring ? h.piece : nullptr,
                                     &transform()};
        const piece_clearance::Outcome out =
            piece_clearance::ClearCharacter(piece, player->transform(), *player->m_boxCollider, h.heldInRing);
        // Outside Start, for example after the goal was reached, a trapped character is left
        // alive.
        if (out == piece_clearance::Outcome::Trapped && InGameManager::CurState() == eGameState::Start) {
            // Nowhere to stand beside it: the piece crushes the character rather than lift it.
            player->PlayerDeath();
            // A kinematic body no longer answers to contacts or gravity, so the piece that is
            // still rising cannot carry the dead character up.
            if (player->m_rigid) player->m_rigid->isKinematic = true;
            // bodyOn was worked out before the death and no longer holds, so the remaining pieces
            // must not be tested against it.
            return;
        }
    }
}

// Driven pieces may carry this same component; their types fall through to default and ignore the
// touch.
void ObstacleManager::OnTriggerEnter(engine::Collider& other) {
    if (!OnPlayerLayer(other.gameObject())) return;
    switch (m_obstacleType) {
    case eObstacleType::SwitchOpen: SwitchOpenPress(); break;
    case eObstacleType::Goal: GoalReached(); break;
    case eObstacleType::SwitchClose: SwitchClosePress(); break;
    case eObstacleType::Lever: LeverPull(); break;
    default: break;
    }
}

void ObstacleManager::HapticTick() {
    InGameManager* game = InGameManager::uniqueInstance;
    if (game && game->m_isVibrateOn) sdk::Haptics::Selection();
}

// Two yoyo loops of 0.2 s make one press: from a local height of 1 down to 0.5 and back to 1 in
// 0.4 s. When the collider comes back the player may still be standing there and trigger it again;
// m_isSwitchClick is what stops a second use.
void ObstacleManager::PressTween() {
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    const float y = transform().localPosition().y;
    engine::DOLocalMoveY(transform(), y - 0.5f, 0.2f).SetLoops(2, engine::LoopType::Yoyo).OnComplete([this] {
        if (m_boxCollider) m_boxCollider->SetEnabled(true);
    });
}

void ObstacleManager::SwitchOpenPress() {
    if (m_isSwitchClick) return;
    HapticTick();
    if (m_isNormal) {
        PlayEffectSlot(eEffectSlot::Switch);
        if (theCamera) theCamera->CameraShake();
        // Yellow and uncoloured switches keep the glow they have.
        if (m_switchColorType == eSwitchColor::Blue)
            SetOwnColor(m_switchRdr, 0, "_EmissionColor", kBlueGlow);
        else if (m_switchColorType == eSwitchColor::Red)
            SetOwnColor(m_switchRdr, 0, "_EmissionColor", kRedGlow);
        // Every gem gets the first material; further entries of the list are not used here.
        if (!m_doorGemRdr.empty() && !m_doorGemMtrl.empty())
            for (engine::MeshRenderer* gem : m_doorGemRdr)
                if (gem) gem->SetMaterial(m_doorGemMtrl[0]);
    } else {
        // A fake switch: its own sound and smoke, greyed out, but it still drives its lists.
        PlayEffectSlot(eEffectSlot::FakeSwitch);
        PlaceAndPlay(m_abnoramlEffect, transform().position() + engine::Vec3(0.f, 3.f, 0.f));
        SetOwnColor(m_switchRdr, 0, "_Color", kFakeGrey);
    }
    // Has to be set before the next LateUpdate, which would otherwise throw away the heights noted
    // below.
    m_isSwitchClick = true;
    PressTween();
    NotePieceHeights();
    // The two routines run side by side, so neither waits for the other's pieces.
    m_ObsCoroutine = StartCoroutine(SetAppearObstacle());
    m_ObsCoroutine2 = StartCoroutine(SetDisappearObstacle());
}

// Drives the same two routines as the opening switch: what opens or closes depends on which lists
// are filled, not on the switch type. It differs in its glow and in having no fake variant.
void ObstacleManager::SwitchClosePress() {
    if (m_isSwitchClick) return;
    PlayEffectSlot(eEffectSlot::Switch);
    HapticTick();
    if (theCamera) theCamera->CameraShake();
    m_isSwitchClick = true;
    PressTween();
    NotePieceHeights();
    m_ObsCoroutine = StartCoroutine(SetAppearObstacle());
    m_ObsCoroutine2 = StartCoroutine(SetDisappearObstacle());
    SetOwnColor(m_switchRdr, 0, "_EmissionColor", kCloseGlow);
    if (!m_doorGemRdr.empty() && !m_doorGemMtrl.empty())
        for (engine::MeshRenderer* gem : m_doorGemRdr)
            if (gem) gem->SetMaterial(m_doorGemMtrl[0]);
}

// Starts only the appearing routine, so sinking stands and closing doors listed on a lever are not
// moved by it.
void ObstacleManager::LeverPull() {
    if (m_isSwitchClick) return;
    m_isSwitchClick = true;  // the lever's collider stays on; the flag alone guards it
    PlayEffectSlot(eEffectSlot::Lever);
    HapticTick();
    if (theCamera) theCamera->CameraShake();
    engine::DOLocalMove(transform(), kLeverPulledPos, 0.1f);
    engine::DOLocalRotate(transform(), kLeverPulledEuler, 0.1f);
    // The lever's glow goes to its second material, index 1, where switches use index 0.
    SetOwnColor(m_switchRdr, 1, "_EmissionColor", kLeverGlow);
    NotePieceHeights();
    m_ObsCoroutine = StartCoroutine(SetAppearObstacle());
    PlaceAndPlay(m_leverEffect, transform().position());
}

// The state leaves Start before the player is told, so whatever checks for Start, such as the
// patrols and hunts of MonsterManager, already stands still during the clear.
void ObstacleManager::GoalReached() {
    if (InGameManager* game = InGameManager::uniqueInstance) game->m_curGameState = eGameState::Clear;
    PlayEffectSlot(eEffectSlot::Goal);
    if (!RemoteSetter::testStage)
        if (TimeSpriteProduction* clock = TimeSpriteProduction::uniqueInstance) clock->SetActive(false);
    if (PlayerManager* player = PlayerManager::uniqueInstance) player->Clear(m_portalTf);
}

// Stopping a routine does not stop the tweens it launched, so the prison's move and its delayed
// sequence are killed separately, without being completed.
void ObstacleManager::StopCoroute() {
    StopAllCoroutines();
    if (!m_tfPrision) return;
    engine::DOKill(*m_tfPrision, false);
    seq.Kill(false);
}

// The order is prison, doors, golems, mines, stands. Only doors and stands cost time: with two
// doors, the golems wake 0.5 s after the use. An empty slot in either list still takes its pause.
engine::Routine ObstacleManager::SetAppearObstacle() {
    // The prison rises by itself; the routine goes straight on to the doors.
    if (m_tfPrision) {
        engine::Transform* prison = m_tfPrision;
        PlayEffectSlot(eEffectSlot::Prison);
        std::vector<engine::BoxCollider*> bars;
        prison->gameObject().GetComponents<engine::BoxCollider>(bars);
        // The bars turn solid before the prison starts to move.
        for (engine::BoxCollider* c : bars) c->SetEnabled(true);
        // The target is a world height taken from the local one.
        const float targetY = prison->localPosition().y + m_moveY;
        // The roof waits for the 0.25 s rise to end. Without the roof flag the callback leaves
        // early, so child 2 stays as it was too.
        engine::DOMoveY(*prison, targetY, 0.25f).OnComplete([this, prison] {
            if (!m_prisonRoofAcitve) return;
            if (engine::Transform* roof = prison->GetChild(0)) {
                roof->gameObject().SetActive(true);
                engine::DOLocalMoveY(*roof, 10.f, 0.5f);
            }
            if (engine::Transform* part = prison->GetChild(2)) part->gameObject().SetActive(true);
        });
        // Runs apart from the rise: child 1 is shown 2 s after the use, about 1.75 s after the
        // prison has arrived, and whether or not the roof is enabled.
        seq = engine::DOSequence();
        seq.AppendInterval(2.f).OnComplete([prison] {
            if (engine::Transform* part = prison->GetChild(1)) part->gameObject().SetActive(true);
        });
    }

    // Door n shows its pair of opening effects: pair (0, 1) for even n, (2, 3) for odd n.
    for (std::size_t n = 0; n < m_openDoorObj.size(); ++n) {
        PlayEffectSlot(eEffectSlot::Door);
        if (!m_doorOpenEffect.empty()) {
            const bool even = n % 2 == 0;
            // At most four effects serve any number of doors; door 2 plays the pair of door 0
            // again, half a second after it.
            const std::size_t first = even ? 0 : 2;
            const std::size_t place = even ? n : n + 1;
            for (std::size_t i = 0; i < 2; ++i) {
                engine::ParticleSystem* effect = At(m_doorOpenEffect, first + i);
                engine::Transform* where = At(m_doorOpenTf, place + i);
                if (effect && where) effect->transform().SetPosition(where->position());
            }
            for (std::size_t i = 0; i < 2; ++i)
                if (engine::ParticleSystem* effect = At(m_doorOpenEffect, first + i)) effect->Play();
        }
        // The move takes twice the pause below, so the next door starts when this one is halfway
        // through its time.
        if (engine::GameObject* door = m_openDoorObj[n]) engine::DOLocalMoveY(door->transform(), -1.2f, 0.5f);
        co_await m_delayTime0;
    }

    for (GolemManager* golem : m_golemMgr) {
        if (!golem) continue;
        golem->gameObject().SetActive(true);
        golem->FindPlayer(true);
    }
    for (MineManager* mine : m_mineMgr) {
        if (!mine) continue;
        // The mine is activated first because Active expects an object that is already on.
        mine->gameObject().SetActive(true);
        mine->Active();
    }

    for (std::size_t k = 0; k < m_appearStandObj.size(); ++k) {
        engine::GameObject* stand = m_appearStandObj[k];
        if (stand) {
            stand->SetActive(true);
            // k is captured by value because the callback runs after this pass of the loop has
            // ended. Stand 3, for example, plays effect 2.
            engine::DOLocalMoveY(stand->transform(), m_appearY, 0.5f).OnComplete([this, k] {
                PlayEffectSlot(m_isPuszzle ? eEffectSlot::PuzzleStand : eEffectSlot::Stand);
                // Stand 0 has no effect of its own.
                if (k >= 1)
                    if (engine::ParticleSystem* effect = At(m_appearStandEffect, k - 1)) effect->Play();
            });
        }
        // As long as the stand's own move, so the stands arrive one after another without
        // overlapping.
        co_await m_delayTimeStand;
    }
}

// Stands go first and doors follow: with five stands, the first door starts to close 0.5 s after
// the use.
engine::Routine ObstacleManager::SetDisappearObstacle() {
    const int bridge = engine::LayerFromName("Bridge");
    for (engine::Rigidbody* body : m_disappearStandObj) {
        if (body) {
            engine::GameObject* stand = &body->gameObject();
            // Off the "Obstacle" layer so the player's forward ray no longer stops at it.
            stand->SetLayer(bridge);
            // The stand drops far out of sight over 10 s and is switched off only at the end, so
            // it stays active while it falls.
            engine::DOLocalMoveY(stand->transform(), -1000.f, 10.f).OnComplete([stand] { stand->SetActive(false); });
        }
        co_await m_delayTime1;
    }
    for (engine::GameObject* door : m_closeDoorObj) {
        PlayEffectSlot(eEffectSlot::Door);
        // Each door takes 1 s but the next starts after 0.25 s, so up to four move at once.
        if (door) engine::DOLocalMoveY(door->transform(), 1.f, 1.f);
        co_await m_delayTime0;
    }
}
