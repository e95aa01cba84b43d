/*
 * Drives the player character: it walks where the stick points, records its path, and on release
 * either stands still or is played back along that path to its follower. Update reads the finger
 * and starts the walk, whose coroutines move the body, sample the path and lead the follower,
 * while FixedUpdate watches for falls and walls. The flags m_canTouch, m_isMouseDown,
 * m_alterEgoCanMove, m_isRewinding and m_isOnCanon decide what a press or release may do, so an
 * action that ends a walk, rewind or flight has to leave them consistent. A spawn first cancels a
 * running rewind or flight, and a death or a clear stops the coroutines before it plays its own
 * ending.
 */
#include "player/PlayerManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "camera/CameraManager.h"
#include "common/EffectSlot.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "flow/InGameManager.h"
#include "level/GolemManager.h"
#include "player/Joystick.h"
#include "player/ParabolaController.h"
#include "player/TimeSpriteProduction.h"
#include "presentation/UiTut.h"
#include "sdk/Haptics.h"

using engine::Color;
using engine::Vec3;

namespace {

constexpr float kRad2DegExact = 57.29578f;
// The stick's up direction points a little to the left of the stage's forward axis.
constexpr float kFacingOffset = 10.f;
constexpr float kTrailTime = 0.9f;
// Seconds added to the trail's length in time at each pass of CheckPlayerMove. A 3-second walk has
// at most about 3 / 0.075 = 40 passes, so the trail grows from 0.9 to about 0.9 + 40 × 0.017 =
// 1.58 s.
constexpr float kTrailGrowth = 0.017f;
constexpr float kSkipButtonDelay = 7.f;
const Color kRimArmed{0.82f, 0.7f, 0.27f, 1.f};
const Color kRimNormal{0.75f, 0.f, 0.f, 1.f};

// Gates input, the physics step and the follower's list popping, so that none of them acts on a
// character that is spawning, dead or done with the stage.
bool InStart() { return InGameManager::CurState() == eGameState::Start; }

}  // namespace

// "Active" and "PlayerDie" are started by name further down, so the names registered here must
// stay equal to those strings.
void PlayerManager::Reflect(engine::TypeBuilder<PlayerManager>& t) {
    // The joystick reads uniqueInstance on its first frame, so the character starts first.
    t.ExecutionOrder(-100)
        .Field("m_moveSpeed", &PlayerManager::m_moveSpeed)
        .Field("m_isDeath", &PlayerManager::m_isDeath)
        .Field("m_alterEgoObj", &PlayerManager::m_alterEgoObj)
        .Field("m_playerAppearEffect", &PlayerManager::m_playerAppearEffect)
        .Field("m_goalEffect", &PlayerManager::m_goalEffect)
        .Field("m_dieEffect", &PlayerManager::m_dieEffect)
        .Field("m_trailRendererObj", &PlayerManager::m_trailRendererObj)
        .Field("m_trailRendererMtrl", &PlayerManager::m_trailRendererMtrl)
        .Field("m_trailRendererChangeMtrl", &PlayerManager::m_trailRendererChangeMtrl)
        .Field("m_timeBackStartEffect", &PlayerManager::m_timeBackStartEffect)
        .Field("m_timeBackEndEffect", &PlayerManager::m_timeBackEndEffect)
        .Field("m_skinMesh", &PlayerManager::m_skinMesh)
        .Field("m_defaultMtrl", &PlayerManager::m_defaultMtrl)
        .Field("m_canTimbackMtrl", &PlayerManager::m_canTimbackMtrl)
        .Field("m_alterEgoMtrl", &PlayerManager::m_alterEgoMtrl)
        .Field("m_timeSpriteObj", &PlayerManager::m_timeSpriteObj)
        .Field("m_parabolaController", &PlayerManager::m_parabolaController)
        .Field("m_isOnCanon", &PlayerManager::m_isOnCanon)
        .Field("m_uiTut", &PlayerManager::m_uiTut);
    // The path can hold hundreds of points; the dump shows its length.
    engine::FieldInfo count;
    count.name = "m_movePosListCount";
    count.save = [](const engine::Component& c) {
        return engine::Json(static_cast<const PlayerManager&>(c).m_movePosList.size());
    };
    // Loading fails loudly instead of dropping the number, because a count without its points
    // could not restore the path.
    count.load = [](engine::Component&, const engine::Json&, engine::LoadContext&) {
        throw engine::LoadError("m_movePosListCount is the recorded path's length and cannot be set");
    };
    t.info().fields.push_back(std::move(count));
    t.Field("m_canTouch", &PlayerManager::m_canTouch)
        .Field("m_isMouseDown", &PlayerManager::m_isMouseDown)
        .Field("m_alterEgoCanMove", &PlayerManager::m_alterEgoCanMove)
        .Field("m_isBorder", &PlayerManager::m_isBorder)
        .Field("m_isTouch", &PlayerManager::m_isTouch)
        .Field("m_timeCheck", &PlayerManager::m_timeCheck)
        .Field("m_setSkipButton", &PlayerManager::m_setSkipButton)
        .Field("m_isWalking", &PlayerManager::m_isWalking)
        .Field("m_isRewinding", &PlayerManager::m_isRewinding)
        .Method("PlayerReady", &PlayerManager::PlayerReady)
        .Method("SetPlayerIdle", &PlayerManager::SetPlayerIdle)
        .Method("StopToObstacle", &PlayerManager::StopToObstacle)
        .Method("ClearTrailRenderer", &PlayerManager::ClearTrailRenderer)
        .Method("PlayerDeath", &PlayerManager::PlayerDeath)
        .Method("GetintoCanon", &PlayerManager::GetintoCanon)
        .Method("ResetCanon", &PlayerManager::ResetCanon)
        .RoutineMethod("PlayerMoving", &PlayerManager::PlayerMoving)
        .RoutineMethod("CheckPlayerPos", &PlayerManager::CheckPlayerPos)
        .RoutineMethod("CheckPlayerMove", &PlayerManager::CheckPlayerMove)
        .RoutineMethod("Active", &PlayerManager::Active)
        .RoutineMethod("TimeBack", &PlayerManager::TimeBack)
        .RoutineMethod("CorChangeRimSize", &PlayerManager::CorChangeRimSize)
        .RoutineMethod("PlayerDie", &PlayerManager::PlayerDie);
}

// Waits in seconds, by use: m_delayTime runs before the rewind is armed, m_delayTime6 between path
// samples, m_delayTime0 between follower passes, m_delayTime3 before the playback and m_delayTime1
// between its steps, m_delayTime5 between rim growth steps, m_delayTime4 between dying and
// shrinking away.
PlayerManager::PlayerManager()
    : m_delayTime(1.f),
      m_delayTime6(0.055f),
      m_delayTime0(0.075f),
      m_delayTime1(0.011f),
      m_delayTime3(0.05f),
      m_delayTime5(0.01f),
      m_delayTime4(1.f) {}

// ---- creation, frame and physics step -------------------------------------------------

void PlayerManager::Awake() {
    // Any of these lookups may find nothing. The animator, collider and body are reached through
    // the small helpers at the end, which check for that; the stick and camera are checked where
    // they are used.
    m_animCtrl = GetComponent<engine::Animator>();
    m_boxCollider = GetComponent<engine::BoxCollider>();
    m_rigid = GetComponent<engine::Rigidbody>();
    engine::Scene& scene = gameObject().scene();
    theJoyStick = scene.FindObjectOfType<Joystick>(true);
    theCam = scene.FindObjectOfType<CameraManager>(true);
}

void PlayerManager::Start() {
    // The first character to start keeps the slot; a later one leaves it alone.
    if (!uniqueInstance) uniqueInstance = this;
}

void PlayerManager::OnDestroy() {
    // A second instance going away must not unregister the one in use.
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void PlayerManager::FixedUpdate() {
    if (!InStart()) return;
    // PlayerDeath sets the game state to End, so the following steps return at the check above and
    // the fall kills once.
    if (transform().localPosition().y < kFallHeight) {
        PlayerDeath();
        return;
    }
    // The speed follows the ray of the previous step.
    m_moveSpeed = m_isBorder ? 0.f : kWalkSpeed;
    StopToObstacle();
}

// Yields just a flag: whether an object on the Obstacle layer lies within kObstacleRayLength
// straight ahead. After the character turns away from a wall, the next step clears the flag and
// the one after it restores the speed.
void PlayerManager::StopToObstacle() {
    engine::RaycastHit hit;
    m_isBorder = engine::Physics::Raycast(transform().position(), transform().forward(), kObstacleRayLength,
                                          engine::LayerMask::GetMask({"Obstacle"}), &hit);
}

void PlayerManager::Update() {
    if (!InStart()) {
        // Leaving Start resets the skip button's wait, so a retry has to run through the full
        // delay again.
        m_timeCheck = 0.f;
        m_setSkipButton = false;
        return;
    }
    // Time counts up until it passes 7 s, and a later frame then asks for the button once;
    // m_setSkipButton blocks repeats. This stands above the cannon and interface checks, so time
    // spent in a flight or on a button counts too.
    if (m_timeCheck <= kSkipButtonDelay) {
        m_timeCheck += engine::time().deltaTime;
    } else if (!m_setSkipButton) {
        m_setSkipButton = true;
        InGameManager::uniqueInstance->SetSkipButton();
    }
    // During a flight presses, turns and releases are all dropped here; ResetCanon lifts this on
    // landing and PlayerReady on a respawn.
    if (m_isOnCanon) return;

    // A press that a button or card took belongs to the interface from its down to its up: it
    // neither turns nor walks the character, and its release is no walk end and no rewind.
    if (PressTakenByInterface()) return;

    const engine::Input& in = engine::input();
    if (in.GetMouseButtonDown(0) && !m_isTouch) FirstTouch();

    if (in.GetMouseButton(0) && m_canTouch) {
        // A resting finger does not start a walk: the handle must have left its centre.
        // m_isMouseDown then keeps StartWalk from running again in each frame of the same drag.
        const bool stickMoved =
            theJoyStick && theJoyStick->handle && glm::length(theJoyStick->handle->anchoredPosition()) >= 0.00001f;
        if (!m_isMouseDown && stickMoved) StartWalk();
        const float h = theJoyStick ? theJoyStick->Horizontal() : 0.f;
        const float v = theJoyStick ? theJoyStick->Vertical() : 0.f;
        // atan2(h, v) measures the angle clockwise from the stick's up direction. Up (0, 1) gives
        // 0 - 10 = -10 degrees, right (1, 0) gives 90 - 10 = 80. PlayerMoving walks along the
        // character's own forward axis, so this yaw is also the steering.
        transform().SetRotation(engine::EulerToQuat(Vec3(0.f, std::atan2(h, v) * kRad2DegExact - kFacingOffset, 0.f)));
    }

    if (in.GetMouseButtonUp(0)) {
        // The playback runs to its end; lifting the finger again meanwhile changes nothing.
        if (m_isRewinding) return;
        InGameManager::uniqueInstance->SetRetryButton(true);
        if (theJoyStick) theJoyStick->ResetJoystick();
        // Active sets this flag after a second of walking. An earlier release just ends the walk
        // and a later one plays it back.
        if (m_alterEgoCanMove) StartTimeBack();
        else EndWalk();
    }
}

// False without an event system or when no widget took the press. A taken press counts as the
// character's only if its target lies under the stick, so without a stick it belongs to the
// interface.
bool PlayerManager::PressTakenByInterface() const {
    const engine::EventSystem* events = engine::EventSystem::current();
    if (!events || !events->pointerTaken()) return false;
    // The stick is itself a screen-wide widget: a press it took is the character's.
    const engine::GameObject* target = events->pointer().pointerPressRaycast;
    if (!target) return true;  // its widget is gone; the press still began on the interface
    return !(theJoyStick && target->transform().IsChildOf(theJoyStick->transform()));
}

// Hands the body to physics. The spawn sequence leaves it kinematic, which holds the character in
// place until the player first touches the screen.
void PlayerManager::FirstTouch() {
    m_isTouch = true;
    SetColliderEnabled(true);
    SetKinematic(false);
    InGameManager::uniqueInstance->SetTouchToStart(false);
}

void PlayerManager::StartWalk() {
    InGameManager::uniqueInstance->SetRetryButton(false);
    // A press that began before the state became Start gets its first touch here.
    if (!m_isTouch) FirstTouch();
    SkinMeshChange(true);
    // Has to be set before the next Update, which would otherwise start a second set of walk
    // coroutines and overwrite the handles needed to stop the first.
    m_isMouseDown = true;
    SetColliderEnabled(true);
    SetKinematic(false);
    if (theCam) theCam->m_isZoomOut = true;
    ResetTrigger("Idle");
    Trigger("Walk");
    m_playerMoving = StartCoroutine(PlayerMoving());
    m_checkMoving = StartCoroutine(CheckPlayerMove());
    m_checkPlyPos = StartCoroutine(CheckPlayerPos());
    // The follower waits at the walk's starting point, still hidden, until Active shows it there.
    if (m_alterEgoObj) m_alterEgoObj->transform().SetPosition(transform().position());
    // Stopped by name wherever the walk ends.
    StartCoroutine("Active");
}

// Ends a walk that was not armed for a rewind, and throws its recorded path away.
void PlayerManager::EndWalk() {
    SkinMeshChange(false);
    m_canTouch = true;
    m_isMouseDown = false;
    m_isOnCanon = false;
    m_alterEgoCanMove = false;
    if (theCam) theCam->m_isZoomOut = false;
    m_movePosList.clear();
    ResetTrigger("Walk");
    Trigger("Idle");
    // Without this the pending second would run out after the finger is up, and arm a rewind for a
    // walk that has ended.
    StopCoroutine("Active");
    StopIfSet(m_playerMoving);
    StopIfSet(m_checkPlyPos);
    StopIfSet(m_checkMoving);
}

engine::Routine PlayerManager::PlayerMoving() {
    while (true) {
        // The speed is read anew each frame, so the 0 that FixedUpdate sets at a wall halts the
        // character while the routine keeps running, and the walk resumes by itself once the way
        // is free.
        transform().Translate(engine::kVecForward * (m_moveSpeed * engine::time().deltaTime), engine::Space::Self);
        co_await engine::NextFrame{};
    }
}

// ---- spawn and idle -------------------------------------------------------------------

void PlayerManager::PlayerReady() {
    // Must come before the character is placed: moves of a running playback would pull it away
    // from the spawn point again.
    CancelTimeBack();
    // A retry during a cannon flight: the flight ends here, or it would carry the respawned
    // character off and keep ignoring its input.
    if (m_parabolaController) m_parabolaController->Stop();
    m_isOnCanon = false;
    engine::Transform& tf = transform();
    engine::GameObject* start = gameObject().scene().FindWithTag("PlayerStartPos");
    if (start) {
        tf.SetPosition(start->transform().position());
        tf.SetRotation(start->transform().rotation());
    } else {
        // Scene loading refuses such stages; a stage built otherwise spawns where it stands.
        const int slot = InGameManager::uniqueInstance ? InGameManager::uniqueInstance->m_stageNum : 0;
        engine::log::Error("stage slot " + std::to_string(slot) +
                           " has no active object tagged \"PlayerStartPos\"; the player spawns where it is");
    }
    // Starts invisible; the sequence below grows it to full size.
    tf.SetLocalScale(Vec3(0.f));
    if (m_alterEgoObj) m_alterEgoObj->transform().SetPosition(tf.position());
    m_moveSpeed = kWalkSpeed;
    if (theCam) theCam->CameraStartPos();
    m_isDeath = false;
    ResetTrigger("Idle");
    ResetTrigger("Walk");
    ResetTrigger("Death");
    if (!m_playerAppearEffect.empty() && m_playerAppearEffect[0]) m_playerAppearEffect[0]->Play();
    if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
    if (m_timeSpriteObj) m_timeSpriteObj->SetActive(false);
    SetBodyMaterial(m_defaultMtrl);

    // Timeline: the pop-in starts at 0 s, ends at 0.2 s, when missing trails are added, and at 0.5
    // s the animator goes from Appear to Idle. Adding trails after the pop-in keeps a new one from
    // drawing the jump to the spawn point.
    engine::DOSequence()
        .AppendCallback([this] {
            engine::DOScale(transform(), 1.f, 0.2f)
                .SetEase(engine::Ease::OutBounce)
                .OnStart([] { PlayEffectSlot(eEffectSlot::Appear); })
                .OnComplete([this] { SetTrailRenderer(true); });
            m_isMouseDown = false;
            Trigger("Appear");
            SetKinematic(true);
            if (theCam) theCam->CameraZoomOut();
        })
        .AppendInterval(0.5f)
        .AppendCallback([this] {
            ResetTrigger("Appear");
            Trigger("Idle");
        })
        .SetTarget(this);
}

// Goes further than EndWalk: m_canTouch ends up false, so a held finger neither turns nor walks
// the character, and the armed look of body, trails, follower and time sprite is taken back.
void PlayerManager::SetPlayerIdle() {
    SkinMeshChange(false);
    m_canTouch = false;
    m_alterEgoCanMove = false;
    if (theCam) theCam->m_isZoomOut = false;
    ResetTrigger("Walk");
    Trigger("Idle");
    StopCoroutine("Active");
    StopIfSet(m_playerMoving);
    StopIfSet(m_checkPlyPos);
    m_movePosList.clear();
    StopIfSet(m_checkMoving);
    if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
    if (m_timeSpriteObj) m_timeSpriteObj->SetActive(false);
    SetBodyMaterial(m_defaultMtrl);
    SetTrailsLook(m_trailRendererMtrl, kTrailTime);
}

// ---- highlight and trails -------------------------------------------------------------

void PlayerManager::SkinMeshChange(bool a_canTimeBack) {
    engine::Material* m = m_skinMesh ? m_skinMesh->material() : nullptr;
    if (a_canTimeBack) {
        if (m) {
            m->SetColor("_FlatRimColor", kRimArmed);
            m->SetFloat("_OutlineWidth", 3.f);
        }
        // StartWalk asks for this at once, so the highlight already grows during the second before
        // the rewind is armed.
        m_corChangeRimSize = StartCoroutine(CorChangeRimSize());
    } else {
        if (m) {
            m->SetColor("_FlatRimColor", kRimNormal);
            m->SetFloat("_OutlineWidth", 0.f);
        }
        // The rim size stays where the growth got to; the next highlight begins again at 0.01.
        StopIfSet(m_corChangeRimSize);
    }
}

// Grows the rim from 0.01 at i = 1 to 0.5 at i = 50. With a wait of 0.01 s after each step this
// takes at least half a second.
engine::Routine PlayerManager::CorChangeRimSize() {
    for (int i = 1; i <= 50; ++i) {
        // The current material: a body material change in between gets the growth too.
        if (m_skinMesh)
            if (engine::Material* m = m_skinMesh->material()) m->SetFloat("_FlatRimSize", float(i) * 0.01f);
        co_await m_delayTime5;
    }
}

// Finds the object's trail that is not already due for destruction. If trails are switched off and
// on within one frame, the old one is still attached but is skipped here, so SetTrailRenderer adds
// a fresh one.
engine::TrailRenderer* PlayerManager::TrailOf(engine::GameObject& a_obj) const {
    std::vector<engine::TrailRenderer*> trails;
    a_obj.GetComponents(trails);
    // The list holds good only for the frame it was filled in; after that its pointers stand for
    // destroyed trails and must not be compared.
    const bool sameFrame = m_trailsGoingFrame == engine::time().frameCount;
    for (engine::TrailRenderer* tr : trails)
        if (!sameFrame || std::find(m_trailsGoing.begin(), m_trailsGoing.end(), tr) == m_trailsGoing.end())
            return tr;
    return nullptr;
}

void PlayerManager::SetTrailRenderer(bool a_isActive) {
    // The first call in a new frame drops the old entries; further calls in the same frame add to
    // the list.
    if (m_trailsGoingFrame != engine::time().frameCount) {
        m_trailsGoing.clear();
        m_trailsGoingFrame = engine::time().frameCount;
    }
    for (engine::GameObject* obj : m_trailRendererObj) {
        if (!obj) continue;
        engine::TrailRenderer* tr = TrailOf(*obj);
        if (a_isActive) {
            // An object that has a trail keeps it with its current material and length, so
            // repeated calls do not stack trails.
            if (tr) continue;
            tr = obj->AddComponent<engine::TrailRenderer>();
            tr->SetSharedMaterial(m_trailRendererMtrl);
            tr->startWidth = 0.5f;
            tr->endWidth = 0.025f;
            tr->time = kTrailTime;
        } else if (tr) {
            // Destruction waits for the end of the frame; until then it no longer counts.
            m_trailsGoing.push_back(tr);
            engine::Destroy(*tr);
        }
    }
}

void PlayerManager::ClearTrailRenderer() {
    for (engine::GameObject* obj : m_trailRendererObj)
        if (obj)
            if (engine::TrailRenderer* tr = TrailOf(*obj)) tr->Clear();
}

void PlayerManager::SetTrailsLook(engine::Material* a_mtrl, float a_time) {
    for (engine::GameObject* obj : m_trailRendererObj)
        if (obj)
            if (engine::TrailRenderer* tr = TrailOf(*obj)) {
                tr->SetSharedMaterial(a_mtrl);
                // Also takes back the growth that CheckPlayerMove added during the walk.
                tr->time = a_time;
            }
}

// ---- the rewind -----------------------------------------------------------------------

engine::Routine PlayerManager::CheckPlayerPos() {
    // Points go in oldest first. Active sets m_isWalking, and by the time it arms the rewind a
    // second later about 1 / 0.055 = 18 points are waiting, which is the follower's delay behind
    // the character.
    if (m_isWalking) m_movePosList.push_back(transform().position());
    co_await m_delayTime6;
    // Restarts itself instead of looping, so m_checkPlyPos must take the new handle each time;
    // stopping an older one would leave the sampling running.
    m_checkPlyPos = StartCoroutine(CheckPlayerPos());
}

// Runs in two parts around a one-second wait. A finger lifted during the wait makes EndWalk stop
// the routine, so the follower, the armed materials and the rewind flag come only with a longer
// walk.
engine::Routine PlayerManager::Active() {
    Haptic();
    m_isWalking = true;
    co_await m_delayTime;
    Haptic();
    if (m_alterEgoObj) {
        m_alterEgoObj->SetActive(true);
        m_alterEgoObj->transform().SetRotation(transform().rotation());
    }
    SetBodyMaterial(m_canTimbackMtrl);
    for (engine::GameObject* obj : m_trailRendererObj)
        if (obj)
            if (engine::TrailRenderer* tr = TrailOf(*obj)) tr->SetSharedMaterial(m_trailRendererChangeMtrl);
    if (m_timeSpriteObj) m_timeSpriteObj->SetActive(true);
    m_alterEgoCanMove = true;
}

// Leads the follower along the path, one point per pass. Points arrive about every 0.055 s but are
// used up about every 0.075 s, so the list keeps growing and the follower falls further behind as
// the walk goes on.
engine::Routine PlayerManager::CheckPlayerMove() {
    co_await m_delayTime0;
    for (engine::GameObject* obj : m_trailRendererObj)
        if (obj)
            if (engine::TrailRenderer* tr = TrailOf(*obj)) tr->time += kTrailGrowth;
    if (m_alterEgoCanMove) {
        if (m_movePosList.empty()) {
            // Nothing left to follow: disarm, a later release just ends the walk.
            StopIfSet(m_checkMoving);
            m_alterEgoCanMove = false;
            if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
            m_movePosList.clear();
            co_return;
        }
        const Vec3 p = m_movePosList.front();
        if (m_alterEgoObj) {
            engine::Transform& ego = m_alterEgoObj->transform();
            engine::DOMove(ego, p, 0.075f).OnComplete([this] {
                // A point leaves the list when the follower has reached it. The path may have been
                // cleared while the move was running, by a death for example, and popping an empty
                // list is undefined.
                if (InStart() && !m_movePosList.empty()) m_movePosList.pop_front();
            });
            engine::DOLookAt(ego, p, 0.05f);
        }
    }
    m_checkMoving = StartCoroutine(CheckPlayerMove());
}

// Takes control from the player and stops the walk's coroutines, so that nothing but the playback
// moves the character. The follower stays where it is, as the place to return to.
void PlayerManager::StartTimeBack() {
    m_isRewinding = true;
    // TimeBackEnd measures from here how far the rewind carried the character.
    m_timeBackFrom = transform().position();
    m_canTouch = false;
    m_isWalking = false;
    Trigger("Idle");
    ResetTrigger("Walk");
    if (!m_timeBackStartEffect.empty() && m_timeBackStartEffect[0]) m_timeBackStartEffect[0]->Play();
    StopIfSet(m_playerMoving);
    StopIfSet(m_checkPlyPos);
    StopIfSet(m_checkMoving);
    m_timeBack = StartCoroutine(TimeBack());
}

engine::Routine PlayerManager::TimeBack() {
    // The path was stored oldest first and is played newest first: points A, B, C are visited as
    // C, B, A, ending near the follower.
    std::reverse(m_movePosList.begin(), m_movePosList.end());
    co_await m_delayTime3;
    // With the collider off and the body kinematic, physics neither blocks the character nor pulls
    // it down while the moves write its position.
    SetColliderEnabled(false);
    SetKinematic(true);
    if (TimeSpriteProduction::uniqueInstance) TimeSpriteProduction::uniqueInstance->StartTimeBack();
    SetBodyMaterial(m_alterEgoMtrl);
    PlayEffectSlot(eEffectSlot::Rewind);
    // The list may shrink meanwhile (a follower move completing): re-read its count each step.
    for (std::size_t n = 0; n < m_movePosList.size(); ++n) {
        // Each move of 0.01 s fits into the 0.011 s wait after it. A path of 40 points takes at
        // least 40 × 0.011 = 0.44 s.
        engine::DOMove(transform(), m_movePosList[n], 0.01f);
        co_await m_delayTime1;
    }
    // With an empty path the playback comes straight here. Without a follower the target is the
    // character's own position, and the move still runs so that its completion calls TimeBackEnd.
    const Vec3 target = m_alterEgoObj ? m_alterEgoObj->transform().position() : transform().position();
    engine::DOMove(transform(), target, 0.01f).OnComplete([this] { TimeBackEnd(); });
}

// Gives control back and undoes what Active, StartTimeBack and TimeBack changed: flags, materials,
// trails, collider and body.
void PlayerManager::TimeBackEnd() {
    Haptic();
    m_isRewinding = false;
    m_canTouch = true;
    m_isMouseDown = false;
    m_isOnCanon = false;
    m_alterEgoCanMove = false;
    if (theCam) theCam->m_isZoomOut = false;
    if (!m_timeBackStartEffect.empty() && m_timeBackStartEffect[0]) {
        m_timeBackStartEffect[0]->transform().SetLocalScale(Vec3(5.f));
        m_timeBackStartEffect[0]->Stop();
    }
    for (engine::ParticleSystem* fx : m_timeBackEndEffect)
        if (fx) fx->Play();
    if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
    SetBodyMaterial(m_defaultMtrl);
    SetTrailsLook(m_trailRendererMtrl, kTrailTime);
    SetColliderEnabled(true);
    SetKinematic(false);
    m_movePosList.clear();
    ResetTrigger("Walk");
    Trigger("Idle");
    StopCoroutine("Active");
    // Drops the line the fast playback drew, so that the next walk starts with an empty trail.
    ClearTrailRenderer();
    InGameManager* game = InGameManager::uniqueInstance;
    // A rewind that moved the character nowhere (a walk held against a wall) shows the player
    // nothing of the rewind, so the lesson waits for one that carries it back.
    const bool carriedBack = glm::length(transform().position() - m_timeBackFrom) >= kTutorialRewindDistance;
    if (game && game->m_realStageNum == 1 && m_uiTut && m_uiTut->m_isTimebackTutOn && carriedBack)
        m_uiTut->ClearTimebackTut();
}

void PlayerManager::CancelTimeBack() {
    if (!m_isRewinding) return;
    m_isRewinding = false;
    // Stopped first, since the routine would otherwise issue new moves after the running ones are
    // killed.
    StopIfSet(m_timeBack);
    // The step moves and the final move (whose completion would end the rewind) go too.
    engine::DOKill(transform(), false);
    if (m_alterEgoObj) engine::DOKill(m_alterEgoObj->transform(), false);
    m_alterEgoCanMove = false;
    m_movePosList.clear();
    if (!m_timeBackStartEffect.empty() && m_timeBackStartEffect[0]) {
        m_timeBackStartEffect[0]->transform().SetLocalScale(Vec3(5.f));
        m_timeBackStartEffect[0]->Stop();
    }
    if (theCam) theCam->m_isZoomOut = false;
    // The pop-in keeps existing trails, so they lose the armed look and the walk's growth here.
    SetTrailsLook(m_trailRendererMtrl, kTrailTime);
    SetColliderEnabled(true);
}

// ---- cannon ---------------------------------------------------------------------------

void PlayerManager::GetintoCanon() {
    StopIfSet(m_playerMoving);
    StopIfSet(m_checkPlyPos);
    StopIfSet(m_checkMoving);
    m_canTouch = false;
    m_isWalking = false;
    m_isOnCanon = true;
    // Holds the body still inside the cannon. CanonShoot makes it dynamic again, but the collider
    // stays off through the flight until ResetCanon.
    SetKinematic(true);
    SetColliderEnabled(false);
    ResetTrigger("Walk");
    Trigger("Idle");
    m_movePosList.clear();
    if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
}

void PlayerManager::CanonShoot(engine::GameObject* a_paraObj, float a_speed) {
    // The body is dynamic while the follower component writes its position;
    // ParabolaController::OnMoved zeroes the velocity so that no fall speed builds up.
    SetKinematic(false);
    if (!m_parabolaController) return;
    m_parabolaController->SetEnabled(true);
    m_parabolaController->pathRoot = a_paraObj;
    m_parabolaController->speed = a_speed;
    m_parabolaController->Follow();
}

// Called by ParabolaController::OnLanded. With m_canTouch set and m_isMouseDown cleared, a finger
// that still holds the stick off centre starts a new walk at the next Update.
void PlayerManager::ResetCanon() {
    m_canTouch = true;
    m_isMouseDown = false;
    m_isOnCanon = false;
    m_alterEgoCanMove = false;
    SetColliderEnabled(true);
    if (m_alterEgoObj) m_alterEgoObj->transform().SetPosition(transform().position());
}

// ---- death and clear ------------------------------------------------------------------

void PlayerManager::OnCollisionEnter(engine::Collision& a_collision) {
    static const int monsterLayer = engine::LayerFromName("Monster");
    // A monster is judged by its body's object: its hit box may be a child part on another layer.
    const engine::GameObject* other =
        a_collision.rigidbody ? &a_collision.rigidbody->gameObject() : a_collision.gameObject;
    // m_isDeath keeps a further contact with a monster from starting the death again.
    if (!other || other->layer() != monsterLayer || m_isDeath) return;
    PlayerDeath();
    ResetGolems();
}

void PlayerManager::PlayerDeath() {
    if (InGameManager::uniqueInstance) InGameManager::uniqueInstance->m_curGameState = eGameState::End;
    // Cuts off the walk, a pending Active and a running rewind. PlayerDie has to be started after
    // this line, or it would be stopped with them.
    StopAllCoroutines();
    m_isRewinding = false;
    StartCoroutine("PlayerDie");
}

engine::Routine PlayerManager::PlayerDie() {
    if (m_dieEffect) m_dieEffect->Play();
    m_isDeath = true;
    ResetTrigger("Idle");
    ResetTrigger("Walk");
    Trigger("Death");
    if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
    m_alterEgoCanMove = false;
    m_movePosList.clear();
    SetTrailRenderer(false);
    // A death in mid-rewind skips TimeBackEnd, which would have stopped the start effect.
    for (engine::ParticleSystem* fx : m_timeBackStartEffect)
        if (fx) fx->Stop();
    SkinMeshChange(false);
    co_await m_delayTime4;
    SetColliderEnabled(true);
    SetKinematic(true);
    // The shrinking begins after one second of the death animation, and the camera's Retry is
    // called as it starts rather than after its 0.5 s.
    engine::DOScale(transform(), 0.f, 0.5f);
    if (theCam) theCam->Retry();
}

void PlayerManager::Clear(engine::Transform* a_portalTf) {
    // A walk still running would keep moving the character against the move to the portal.
    StopAllCoroutines();
    m_isRewinding = false;
    if (theJoyStick) theJoyStick->ResetJoystick();
    ResetTrigger("Walk");
    Trigger("Idle");
    SetColliderEnabled(false);
    SetKinematic(true);
    if (m_alterEgoObj) m_alterEgoObj->SetActive(false);
    m_alterEgoCanMove = false;
    m_movePosList.clear();
    // Without a portal the character shrinks where it stands.
    const Vec3 portal = a_portalTf ? a_portalTf->position() : transform().position();
    // The move and the shrinking below both last 0.5 s, so the character vanishes on reaching the
    // portal, and the goal effect is then placed where it arrived.
    engine::DOMove(transform(), portal, 0.5f).OnComplete([this] {
        if (!m_goalEffect) return;
        m_goalEffect->transform().SetPosition(transform().position());
        m_goalEffect->Play();
    });
    if (theCam) theCam->CameraZoomIn(a_portalTf);
    engine::DOScale(transform(), 0.f, 0.5f).SetEase(engine::Ease::InBounce);
    SetTrailRenderer(false);
    ResetGolems();
    if (theCam) theCam->m_isZoomOut = false;
    SkinMeshChange(false);
}

void PlayerManager::ResetGolems() {
    std::vector<GolemManager*> golems;
    gameObject().scene().FindObjectsOfType(golems);
    // Runs after a monster's hit and after a clear; a death by falling goes through PlayerDeath
    // alone and does not come here.
    for (GolemManager* g : golems) g->Reset();
}

// ---- small helpers --------------------------------------------------------------------

void PlayerManager::StopIfSet(engine::Coroutine& a_handle) {
    // The handle is not emptied afterwards, so a routine that has already finished may be passed
    // to StopCoroutine again.
    if (a_handle) StopCoroutine(a_handle);
}

// Like the helpers below, does nothing when the component was not found, so callers need no checks
// of their own.
void PlayerManager::SetKinematic(bool a_isKinematic) {
    if (m_rigid) m_rigid->isKinematic = a_isKinematic;
}

void PlayerManager::SetColliderEnabled(bool a_isEnabled) {
    if (m_boxCollider) m_boxCollider->SetEnabled(a_isEnabled);
}

void PlayerManager::SetBodyMaterial(engine::Material* a_mtrl) {
    if (m_skinMesh) m_skinMesh->SetSharedMaterial(a_mtrl);
}

void PlayerManager::Trigger(const char* a_name) {
    if (m_animCtrl) m_animCtrl->SetTrigger(a_name);
}

void PlayerManager::ResetTrigger(const char* a_name) {
    if (m_animCtrl) m_animCtrl->ResetTrigger(a_name);
}

void PlayerManager::Haptic() {
    // Vibrates only while the game's vibration setting is on; without a game manager there is
    // none.
    if (InGameManager::uniqueInstance && InGameManager::uniqueInstance->m_isVibrateOn) sdk::Haptics::Selection();
}
