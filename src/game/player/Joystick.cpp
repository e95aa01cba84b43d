#include "player/Joystick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"
#include "services/RemoteSetter.h"

namespace {
// The direction arrow is this child of the character.
constexpr int kArrowChild = 5;
}  // namespace

void Joystick::Reflect(engine::TypeBuilder<Joystick>& t) {
    t.Base<engine::JoystickBase>()
        // After the character (-100): it reads PlayerManager::uniqueInstance on its first frame.
        .ExecutionOrder(10)
        .Field("m_objArrow", &Joystick::m_objArrow)
        .Field("baseRect", &Joystick::baseRect)
        .Field("cam", &Joystick::cam)
        .Field("canvas", &Joystick::canvas);
    engine::FieldInfo f;
    f.name = "input";
    f.save = [](const engine::Component& c) {
        return engine::FieldCodec<engine::Vec2>::Save(static_cast<const Joystick&>(c).currentInput());
    };
    f.load = [](engine::Component&, const engine::Json&, engine::LoadContext&) {
        throw engine::LoadError("input is the stick's live reading and cannot be set");
    };
    t.info().fields.push_back(std::move(f));
}

void Joystick::Start() {
    // Absolute handle range and dead zone, own rect and canvas (an error when there is none),
    // centred anchors and pivots, handle at the centre.
    JoystickBase::Start();
    m_canvasGroup = GetComponent<engine::CanvasGroup>();
    PlayerManager* player = PlayerManager::uniqueInstance;
    engine::Transform* arrow =
        player && player->transform().childCount() > kArrowChild ? player->transform().GetChild(kArrowChild) : nullptr;
    m_objArrow = arrow ? &arrow->gameObject() : nullptr;
}

void Joystick::OnDestroy() {
    if (m_canvasGroup && &m_canvasGroup->gameObject() == &gameObject()) m_canvasGroup = nullptr;
}

void Joystick::FixedUpdate() {
    // Centre the stick under the finger before the interface pass handles the press. Only frames
    // with a physics step get here; the game scene's stick also sets followPointer, so its base
    // lands under every press (one frame in six has no step at 60 frames per second, and a press
    // measured from the old centre would start a walk in an arbitrary direction).
    if (InGameManager::CurState() == eGameState::Ready) return;
    const engine::Input& in = engine::input();
    if (!in.GetMouseButtonDown(0)) return;
    engine::Vec2 p = in.mousePosition();
    transform().SetPosition(engine::Vec3(p.x, p.y, transform().position().z));
}

void Joystick::OnPointerDown(engine::PointerEventData& e) {
    if (RemoteSetter::testStage) {
        if (m_canvasGroup) m_canvasGroup->alpha = 0.5f;
    } else if (m_objArrow) {
        m_objArrow->SetActive(true);
    }
    JoystickBase::OnPointerDown(e);
}

void Joystick::OnPointerUp(engine::PointerEventData&) {
    if (RemoteSetter::testStage) {
        if (m_canvasGroup) m_canvasGroup->alpha = 0.f;
    } else if (m_objArrow) {
        m_objArrow->SetActive(false);
    }
    ResetJoystick();
}

void Joystick::ResetJoystick() {
    input = engine::Vec2(0.f);
    if (handle) handle->SetAnchoredPosition(engine::Vec2(0.f));
}

void Joystick::SetJoystickAlpha() {
    if (m_canvasGroup) m_canvasGroup->alpha = 0.f;
}

void Joystick::SetJoystickSkin(bool a_isActive) {
    if (PlayerManager::uniqueInstance) PlayerManager::uniqueInstance->SkinMeshChange(a_isActive);
}
