// A press that the interface takes (a button, a card) stays with the interface: on its press, its
// drag and its release the character neither turns, walks nor rewinds; a press on the stick still
// walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "GameTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

float Yaw(const engine::Transform& t) { return t.eulerAngles().y; }

Vec2 Centre(GameObject& o) {
    const engine::UiRect r = o.GetComponent<engine::RectTransform>()->ScreenRect();
    return r.center();
}

// What one press did to the character, frame by frame.
struct Watch {
    bool walked = false;     // a walk started at some frame
    bool armed = false;      // the rewind was armed or its alter ego shown
    bool turned = false;     // the facing changed without a reset
    bool retried = false;    // the character was put back on its start
    float moved = 0.f;       // largest distance from where it stood
};

enum class Widget { Retry, Card };

struct Case {
    const char* name;
    Widget widget;
    bool releaseOnWidget;  // false: dragged off and let go over the play field
    float holdSeconds;     // held longer than the rewind's arming time in most rows
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace

class InterfacePress : public ::testing::TestWithParam<Case> {};

TEST_P(InterfacePress, NeverTurnsWalksOrRewindsTheCharacter) {
    const Case& c = GetParam();
    GameTestWorld w;
    ASSERT_TRUE(w.LoadStage());
    ASSERT_TRUE(w.RunToStart());
    PlayerManager& p = w.player();

    // A card-like panel: a plain picture that catches the pointer, with no handler of its own.
    engine::Scene& s = w.world.scene();
    GameObject& card = s.CreateObject("Card", &w.Obj("/Canvas").transform());
    auto* rt = card.AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(Vec2(200.f, 160.f));
    rt->SetAnchoredPosition(Vec2(-150.f, -300.f));
    card.AddComponent<engine::Image>()->raycastTarget = true;

    // Turned away from the start facing, so that a reset and a stray turn both show.
    p.transform().SetRotation(engine::EulerToQuat(Vec3(0.f, 90.f, 0.f)));
    w.Tick();
    const Vec3 before = p.transform().position();
    const Vec3 start = w.Obj("/Stages/Stage01/Start").transform().position();
    const float startYaw = Yaw(w.Obj("/Stages/Stage01/Start").transform());

    GameObject& target = c.widget == Widget::Retry ? w.Obj("/Canvas/Retry") : card;
    const Vec2 at = Centre(target);
    Watch seen;
    auto look = [&] {
        seen.walked = seen.walked || p.m_isMouseDown;
        seen.armed = seen.armed || p.m_alterEgoCanMove || (p.m_alterEgoObj && p.m_alterEgoObj->activeSelf());
        seen.moved = std::max(seen.moved, glm::length(p.transform().position() - before));
        const float yaw = Yaw(p.transform());
        if (std::fabs(yaw - 90.f) > 0.01f) {
            if (std::fabs(yaw - startYaw) < 0.01f && glm::length(p.transform().position() - start) < 1e-3f)
                seen.retried = true;
            else
                seen.turned = true;
        }
    };

    w.Press(at);
    w.Tick();
    look();
    // A long drag toward the top of the screen, far past the drag threshold and the stick's dead zone.
    const int frames = int(c.holdSeconds / GameTestWorld::kFrame);
    for (int i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        const Vec2 off = c.releaseOnWidget ? Vec2(std::sin(t * 6.f) * 4.f, 0.f) : Vec2(-60.f * t, 260.f * t);
        w.Move(at + off);
        w.Tick();
        look();
    }
    w.Release();
    w.Tick();
    look();
    // The frames after the release, when a stray walk end or a queued walk would show.
    for (int i = 0; i < 90; ++i) {
        w.Tick();
        look();
    }

    EXPECT_FALSE(seen.walked) << c.name;
    EXPECT_FALSE(seen.armed) << c.name;
    EXPECT_FALSE(seen.turned) << c.name;
    const bool clicksRetry = c.widget == Widget::Retry && c.releaseOnWidget;
    EXPECT_EQ(seen.retried, clicksRetry) << c.name << ": only a release over the retry button retries";
    if (!clicksRetry) {
        EXPECT_LT(seen.moved, 1e-3f) << c.name;
    }
    EXPECT_EQ(w.game().m_curGameState, eGameState::Start) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ButtonsAndCards, InterfacePress,
    ::testing::Values(Case{"tap on retry", Widget::Retry, true, 0.05f},
                      Case{"long press on retry", Widget::Retry, true, 1.5f},
                      Case{"drag from retry onto the play field", Widget::Retry, false, 1.5f},
                      Case{"drag from a card onto the play field", Widget::Card, false, 1.5f},
                      Case{"long press on a card", Widget::Card, true, 1.5f}),
    [](const ::testing::TestParamInfo<Case>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The same drag begun on the play field is the character's: it turns, walks and, held past a
// second, rewinds on its release, wherever the finger is lifted. Guards against a shield that
// swallows every press.
TEST(InterfacePressOnTheStick, StillWalksAndRewindsEvenWhenLetGoOverAButton) {
    GameTestWorld w;
    ASSERT_TRUE(w.LoadStage());
    ASSERT_TRUE(w.RunToStart());
    PlayerManager& p = w.player();
    const Vec3 before = p.transform().position();
    w.BeginWalk();
    EXPECT_TRUE(p.m_isMouseDown);
    w.TickSeconds(1.3f);
    EXPECT_TRUE(p.m_alterEgoCanMove);
    EXPECT_GT(glm::length(p.transform().position() - before), 5.f);
    // Let go over the retry button: the press was the stick's, so this is a rewind, not a retry.
    w.Move(Centre(w.Obj("/Canvas/Retry")));
    w.Tick();
    const Vec3 released = p.transform().position();
    w.Release();
    w.Tick();
    EXPECT_TRUE(p.m_isRewinding) << "the release started the rewind";
    EXPECT_LT(glm::length(p.transform().position() - released), 1.f) << "and did not put the character back on its start";
}
