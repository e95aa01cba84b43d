/*
 * Checks which widget receives a pointer press, which events follow and in what order, and when
 * the game world may use the pointer instead. Tests place images on a canvas, attach probes that
 * write to one shared log, feed pointer input frame by frame and compare the log. Later tests
 * cover buttons: when they fire, how they are tinted, and how a click is wired from JSON to a
 * method looked up by name. For the wiring, a small load context resolves object paths and holds
 * back fixes until RunDeferred is called.
 */
#include <algorithm>
#include <functional>
#include <map>

#include "UiFixture.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::EventProbe;
using uitest::UiFixture;

namespace {

class EventTest : public UiFixture {
public:  // the case tables' set-up functions reach in through a reference
    // All probes write to the fixture's one log, so events from different objects keep their
    // common order. Entries have the form "Front.Down".
    EventProbe& Probe(GameObject& o) {
        auto* p = o.AddComponent<EventProbe>();
        p->log = &log;
        return *p;
    }
    // Two overlapping 400 x 400 images; "Back" is the earlier sibling, "Front" lies on top.
    void MakePair() {
        back = &MakeImage("Back", {0, 0}, {400, 400});
        front = &MakeImage("Front", {100, 0}, {400, 400});
        Probe(back->gameObject());
        Probe(front->gameObject());
    }
    std::vector<std::string> log;
    Image* back = nullptr;
    Image* front = nullptr;
    const Vec2 overlap = Screen({50, 0});
};

}  // namespace

TEST_F(EventTest, TopmostTargetTakesThePressAndHiddenOrPassiveOnesLetItThrough) {
    // One way of altering the front image, and the single Down entry it should lead to.
    struct Case {
        const char* name;
        std::function<void(EventTest&)> setup;
        const char* expected;  // "" when nothing takes the press
    };
    // There are two kinds of outcome. What takes the front image out of hit testing lets the press
    // reach Back. A non-interactable group or a disabled handler leaves it hittable, so the press
    // stops there and nobody logs it.
    const Case cases[] = {
        {"later sibling on top", [](EventTest&) {}, "Front.Down"},
        {"raycastTarget off passes through", [](EventTest& t) { t.front->raycastTarget = false; }, "Back.Down"},
        {"disabled image passes through", [](EventTest& t) { t.front->SetEnabled(false); }, "Back.Down"},
        {"inactive object passes through", [](EventTest& t) { t.front->gameObject().SetActive(false); }, "Back.Down"},
        {"group without raycast blocking passes through",
         [](EventTest& t) { t.front->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "Back.Down"},
        {"non-interactable group swallows the press",
         [](EventTest& t) { t.front->gameObject().AddComponent<CanvasGroup>()->interactable = false; }, ""},
        {"transparent image still catches", [](EventTest& t) { t.front->color.a = 0.f; }, "Front.Down"},
        {"disabled handler takes nothing, and the press does not fall through",
         [](EventTest& t) { t.front->GetComponent<EventProbe>()->SetEnabled(false); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop runs over a copy of the child list because destroying a child changes the list
        // itself. Destruction has to be immediate, or images from the previous case could still
        // take the press.
        for (Transform* t : std::vector<Transform*>(canvas->transform().children())) world.scene().DestroyImmediate(t->gameObject());
        log.clear();
        MakePair();
        c.setup(*this);
        Down(overlap);
        // Released so that the next case does not begin with a pointer already held.
        Up(overlap);
        // Only the Down entries matter here; the log may also hold the release and the click.
        std::vector<std::string> downs;
        for (auto& l : log) if (l.find(".Down") != std::string::npos) downs.push_back(l);
        // Tests the first character, so an empty string selects the branch that expects no press.
        // There, downs.front() is evaluated only when the check fails, and then the list is not
        // empty.
        if (*c.expected) EXPECT_EQ(downs, std::vector<std::string>{c.expected});
        else EXPECT_TRUE(downs.empty()) << downs.front();
    }
}

TEST_F(EventTest, HigherSortingOrderCanvasLiesOnTopWhateverTheSceneOrder) {
    MakePair();
    // The popup is created after the fixture's canvas, so scene order alone would also put it on
    // top. The second half, with a negative sortingOrder, is what tells the two rules apart.
    Canvas& popup = MakeCanvas("Popup", 5);
    Image& cover = MakeImage("Cover", {0, 0}, {1080, 1920}, &popup.transform());
    Probe(cover.gameObject());
    Tap(overlap);
    EXPECT_EQ(log.front(), "Cover.Down");

    log.clear();
    popup.sortingOrder = -1;
    Tap(overlap);
    EXPECT_EQ(log.front(), "Front.Down");
}

TEST_F(EventTest, EventsBubbleToTheNearestAncestorWithAHandler) {
    Image& panel = MakeImage("Panel", {0, 0}, {600, 600});
    Probe(panel.gameObject());
    // The icon gets no probe, so its events have to climb to the panel.
    Image& icon = MakeImage("Icon", {0, 0}, {100, 100}, &panel.transform());
    Tap(Screen({0, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"Panel.Down", "Panel.Up", "Panel.Click"}));
    EXPECT_EQ(events->pointer().pointerPressRaycast, &icon.gameObject()) << "the icon was hit, its panel handled it";
}

TEST_F(EventTest, ClickNeedsDownAndUpOnTheSameObject) {
    MakePair();
    Image& other = MakeImage("Other", {0, 600}, {200, 200});
    Probe(other.gameObject());

    Tap(overlap);
    EXPECT_EQ(log, (std::vector<std::string>{"Front.Down", "Front.Up", "Front.Click"}));

    log.clear();
    Down(overlap);
    // Move and release arrive in the same frame. The jump still counts as a drag, so BeginDrag and
    // Drag come before Up, and EndDrag closes it.
    world.input.QueueUp(Screen({0, 600}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Front.Down", "Front.BeginDrag", "Front.Drag", "Front.Up", "Front.EndDrag"}))
        << "released over another object: no click there or here";

    log.clear();
    Down(overlap);
    Up(Screen({2000, 0}));
    // Only the click is checked; the drag events of such a release are covered above.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Front.Click"), 0) << "released off every widget";
}

TEST_F(EventTest, DragEventsComeInOrderOnceThePointerMovesPastTheThreshold) {
    MakePair();
    Down(overlap);
    Move(overlap + Vec2(5, 0));  // under the 10 pixel threshold: no drag yet
    EXPECT_EQ(log, (std::vector<std::string>{"Front.Down"}));
    // Crossing the threshold sends BeginDrag and the first Drag in the same frame.
    Move(overlap + Vec2(30, 0));
    Frame();  // the pointer holds still: no drag event
    Move(overlap + Vec2(60, 0));
    Up(overlap + Vec2(60, 0));
    // The release does not move the pointer, so no third Drag comes. It is still over Front, so
    // the click is sent despite the drag, ahead of EndDrag.
    EXPECT_EQ(log, (std::vector<std::string>{"Front.Down", "Front.BeginDrag", "Front.Drag", "Front.Drag", "Front.Up",
                                             "Front.Click", "Front.EndDrag"}));
    // The press position stays where the pointer went down and does not follow the drag.
    EXPECT_EQ(events->pointer().pressPosition, overlap);
}

TEST_F(EventTest, PressAndReleaseInOneFrameStillClick) {
    MakePair();
    // Both events are queued before a single frame. Looking only at the button state at the end of
    // the frame would miss the press.
    world.input.QueueDown(overlap);
    world.input.QueueUp(overlap);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Front.Down", "Front.Up", "Front.Click"}));
}

TEST_F(EventTest, WorldSeesOnlyThePressesNoWidgetTook) {
    MakePair();
    // A press on a widget belongs to the interface from its down frame to its up frame.
    Down(overlap);
    // The two queries answer different questions: pointerTaken follows the press from beginning to
    // end, while IsPointerOverGameObject tells what lies under the pointer now. They part as soon
    // as the pointer leaves the widget.
    EXPECT_TRUE(events->pointerTaken());
    EXPECT_TRUE(events->IsPointerOverGameObject());
    Move(Screen({2000, 0}));
    EXPECT_TRUE(events->pointerTaken()) << "dragging off the widget keeps the press on it";
    EXPECT_FALSE(events->IsPointerOverGameObject());
    Up(Screen({2000, 0}));
    EXPECT_TRUE(events->pointerTaken()) << "the release frame is still the widget's";
    Frame();
    EXPECT_FALSE(events->pointerTaken());

    // A press on empty screen is the world's.
    Down(Screen({0, 800}));
    // The point is above both images, so the press hits nothing and neither query claims it.
    EXPECT_FALSE(events->pointerTaken());
    EXPECT_FALSE(events->IsPointerOverGameObject());
    Up(Screen({0, 800}));
    EXPECT_EQ(events, EventSystem::current());
}

TEST_F(EventTest, ButtonFiresOnlyWhileInteractable) {
    Image& img = MakeImage("Retry", {0, 0}, {300, 120});
    Button* button = img.gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Vec2 at = Screen({0, 0});

    Tap(at);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Tap(at);
    EXPECT_EQ(clicks, 1) << "a disabled retry button stays visible but does nothing";
    EXPECT_TRUE(events->pointerTaken()) << "and it still shields the world below";
    // Pressing from code obeys interactable as well.
    button->Press();
    EXPECT_EQ(clicks, 1);

    button->interactable = true;
    img.gameObject().AddComponent<CanvasGroup>()->interactable = false;
    Tap(at);
    EXPECT_EQ(clicks, 1) << "a non-interactable group disables the button too";

    // The group is made interactable again first, so the missing click can only come from the
    // removed listeners.
    img.GetComponent<CanvasGroup>()->interactable = true;
    button->onClick.RemoveAllListeners();
    Tap(at);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, ButtonTintShowsPressedAndDisabledLooks) {
    Image& img = MakeImage("Button", {0, 0}, {300, 120});
    img.color = Color(1, 0, 0, 1);
    Button* button = img.gameObject().AddComponent<Button>();
    // The tint is settled by a frame, so one has to pass before the first check and again after
    // interactable changes.
    Frame();
    EXPECT_EQ(img.tint(), button->normalColor);
    Down(Screen({0, 0}));
    EXPECT_EQ(img.tint(), button->pressedColor);
    Up(Screen({0, 0}));
    EXPECT_EQ(img.tint(), button->normalColor);
    button->interactable = false;
    Frame();
    EXPECT_EQ(img.tint(), button->disabledColor);
    EXPECT_EQ(img.color, Color(1, 0, 0, 1)) << "the authored colour is never overwritten";
}

// ---- buttons wired in scene files -------------------------------------------------------

namespace {

// A component whose only job is to be called by name. Reflect registers "Ping"; a name not
// registered this way cannot be wired, as the "Pong" case below shows.
struct Receiver : Component {
    // Static, so it can be read without the instance, but it also outlives each test and has to be
    // reset before counting.
    static int pings;
    void Ping() { ++pings; }
    static void Reflect(TypeBuilder<Receiver>& t) { t.Method("Ping", &Receiver::Ping); }
};
int Receiver::pings = 0;

// The loader's side of field loading, reduced to object lookups and deferred fixes.
struct TestContext : LoadContext {
    explicit TestContext(Scene& s) : scene(s) {}
    GameObject* FindObject(std::string_view path) override { return scene.Find(path); }
    // Queued fixes do nothing until RunDeferred, so errors found in them surface there and not in
    // load.
    void Defer(std::function<void()> fix) override { deferred.push_back(std::move(fix)); }
    // Wired clicks name objects, not assets, so no asset is ever found here.
    void* FindAsset(std::string_view, std::string_view) override { return nullptr; }
    void RunDeferred() {
        for (auto& f : deferred) f();
        deferred.clear();
    }
    // Held by reference, so the scene must outlive the context.
    Scene& scene;
    std::vector<std::function<void()>> deferred;
};

}  // namespace

TEST_F(EventTest, SceneWiredClickCallsTheRegisteredMethodBeforeCodeListeners) {
    TypeRegistry::Get().Ensure<Receiver>();
    GameObject& manager = world.scene().CreateObject("Manager");
    manager.AddComponent<Receiver>();
    Image& img = MakeImage("Skip", {0, 0}, {300, 120});
    Button* button = img.gameObject().AddComponent<Button>();

    TestContext ctx(world.scene());
    const FieldInfo* field = TypeRegistry::Get().Find("Button")->FindField("onClick");
    // Stops the test here, since field is dereferenced below.
    ASSERT_NE(field, nullptr);
    field->load(*button, Json::parse(R"([{"target": "/Manager", "component": "Receiver", "method": "Ping"}])"), ctx);
    ctx.RunDeferred();

    std::vector<int> order;
    // Records the count at the moment the code listener runs: 1 means the wired call had already
    // happened, 0 would mean it came later.
    button->onClick.AddListener([&] { order.push_back(Receiver::pings); });
    Receiver::pings = 0;
    Tap(Screen({0, 0}));
    EXPECT_EQ(Receiver::pings, 1);
    EXPECT_EQ(order, std::vector<int>{1}) << "the scene's call ran first";
    // Saving turns the wiring back into the same object path it was loaded from.
    EXPECT_EQ(field->save(*button)[0]["target"], "/Manager");
}

TEST_F(EventTest, SceneWiringRejectsWhatCannotBeCalled) {
    TypeRegistry::Get().Ensure<Receiver>();
    world.scene().CreateObject("Manager").AddComponent<Receiver>();
    world.scene().CreateObject("Empty");
    Button* button = MakeImage("B", {0, 0}, {10, 10}).gameObject().AddComponent<Button>();
    const FieldInfo* field = TypeRegistry::Get().Find("Button")->FindField("onClick");
    // Maps each faulty wiring to a fragment its error message must contain, so the reported reason
    // is checked and not just the failure.
    const std::map<std::string, std::string> cases = {
        {R"([{"target": "/Manager", "component": "NoSuchType", "method": "Ping"}])", "no component type \"NoSuchType\""},
        {R"([{"target": "/Manager", "component": "Receiver", "method": "Pong"}])", "no registered method \"Pong\""},
        {R"([{"target": "/Nowhere", "component": "Receiver", "method": "Ping"}])", "no object at path \"/Nowhere\""},
        {R"([{"target": "/Empty", "component": "Receiver", "method": "Ping"}])", "has no Receiver"},
        {R"(["/Manager"])", "expected {\"target\""},
    };
    for (const auto& [json, message] : cases) {
        // A new context for each case keeps fixes left behind by a failed one from running in the
        // next.
        TestContext ctx(world.scene());
        try {
            field->load(*button, Json::parse(json), ctx);
            // Part of the attempt, because a fault may be raised while loading or only when the
            // deferred fixes run. The line after it is reached only if neither throws.
            ctx.RunDeferred();
            ADD_FAILURE() << "accepted " << json;
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}
