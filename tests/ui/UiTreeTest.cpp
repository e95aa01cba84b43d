// The interface tree keeps its shape between walks: after every kind of change it must list
// exactly what a tree walking the scene afresh lists, and a steady frame must not rebuild it.
#include <functional>
#include <sstream>

#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiTree.h"

using namespace engine;
using uitest::UiFixture;

namespace {

// Writes one line per item in the tree's own order, so comparing two strings catches a wrong draw
// order as well as a wrong item. The Transform position and the item's stored rectangle are both
// printed, so either one going stale shows. An item at half alpha that is interactable but lets
// raycasts through ends in "a0.5 i".
std::string Describe(const UiTree& tree) {
    std::ostringstream out;
    for (const UiTree::Item& i : tree.items())
        out << i.graphic->gameObject().name() << " at " << i.rectTransform->transform().position().x << ","
            << i.rectTransform->transform().position().y << " [" << i.rect.min.x << "," << i.rect.min.y << " " << i.rect.size.x << "x"
            << i.rect.size.y << "] a" << i.group.alpha << (i.group.interactable ? " i" : "") << (i.group.blocksRaycasts ? " b" : "")
            << "\n";
    return out.str();
}

class UiTreeTest : public UiFixture {
protected:
    // What a fresh walk of the scene finds now.
    std::string Fresh() {
        // A local tree has no shape kept from an earlier walk, so its result depends only on the
        // scene as it stands and can serve as the reference for the kept one.
        UiTree fresh;
        fresh.Collect(world.scene());
        return Describe(fresh);
    }
};

TEST_F(UiTreeTest, AKeptTreeFollowsEveryChangeOfTheInterface) {
    Image& a = MakeImage("A", {0, 0}, {200, 200});
    Image& b = MakeImage("B", {100, 0}, {200, 200});
    RectTransform& panel = MakeRect("Panel", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), {0, 300}, {400, 400});
    Image& c = MakeImage("C", {0, 0}, {100, 100}, &panel.transform());
    Canvas& top = MakeCanvas("Top", 5);
    GameObject& plain = world.scene().CreateObject("Plain");  // no interface at all
    GameObject& other = world.scene().CreateObject("Other");
    // Filled in by the first step and read again by "object destroyed", which is why the lambdas
    // capture by reference.
    Image* added = nullptr;

    UiTree kept;
    kept.Collect(world.scene());
    // A, B and C. Panel has a rectangle but no graphic, and Top has no children yet, so neither
    // adds an item.
    ASSERT_EQ(kept.items().size(), 3u);
    // Taken after the first Collect, so the build that had to happen is not counted against the
    // steady frames.
    const std::uint64_t builds = kept.shapeBuilds();
    for (int i = 0; i < 5; ++i) {
        Frame();
        kept.Collect(world.scene());
    }
    EXPECT_EQ(kept.shapeBuilds(), builds) << "steady frames walk the kept shape";
    plain.SetActive(false);
    plain.transform().SetParent(&other.transform());
    plain.transform().SetSiblingIndex(0);
    kept.Collect(world.scene());
    EXPECT_EQ(kept.shapeBuilds(), builds) << "objects without interface parts do not touch it";

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps are cumulative and their order matters: each starts from the scene the last one
    // left. The group steps need the CanvasGroup added before them, and the RawImage must exist
    // before it is destroyed. Destroying the added image and then B comes last, because those
    // references must not be used afterwards.
    const Step steps[] = {
        {"image added", [&] { added = &MakeImage("Added", {0, -300}, {50, 50}, &top.transform()); }},
        {"image disabled", [&] { b.SetEnabled(false); }},
        {"image enabled", [&] { b.SetEnabled(true); }},
        {"object deactivated", [&] { panel.gameObject().SetActive(false); }},
        {"object activated", [&] { panel.gameObject().SetActive(true); }},
        {"sibling order", [&] { a.transform().SetSiblingIndex(3); }},
        {"reparented", [&] { b.transform().SetParent(&panel.transform(), false); }},
        {"moved to the other canvas", [&] { c.transform().SetParent(&top.transform(), false); }},
        {"group added", [&] { panel.gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"group values changed", [&] { panel.GetComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"group disabled", [&] { panel.GetComponent<CanvasGroup>()->SetEnabled(false); }},
        {"nested canvas disabled", [&] { panel.gameObject().AddComponent<Canvas>()->SetEnabled(false); }},
        {"nested canvas enabled", [&] { panel.GetComponent<Canvas>()->SetEnabled(true); }},
        {"canvas order changed", [&] { top.sortingOrder = -1; }},
        {"canvas order back", [&] { top.sortingOrder = 5; }},
        {"root canvas disabled", [&] { top.SetEnabled(false); }},
        {"root canvas enabled", [&] { top.SetEnabled(true); }},
        {"moved by anchors", [&] { a.rectTransform()->SetAnchoredPosition({-250, 40}); }},
        {"screen resized", [&] { world.input.screenWidth = 720; world.input.screenHeight = 1280; }},
        {"raw image added to a live object", [&] { a.gameObject().AddComponent<RawImage>(); }},
        {"component destroyed", [&] { world.scene().Destroy(*a.gameObject().GetComponent<RawImage>()); }},
        {"object destroyed", [&] { world.scene().Destroy(added->gameObject()); }},
        {"object destroyed at once", [&] { world.scene().DestroyImmediate(b.gameObject()); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Described before the change, since the items hold pointers to graphics that a destroying
        // step may free. Once the previous step has passed, this text is also what a fresh walk
        // gave then.
        const std::string before = Describe(kept);
        s.change();
        Frame();  // end-of-frame destruction and the layout pass
        kept.Collect(world.scene());
        const std::string fresh = Fresh();
        EXPECT_EQ(Describe(kept), fresh);
        // Without this, a step that had no visible effect would pass even if the kept tree ignored
        // it.
        EXPECT_NE(fresh, before) << "the step changes what the interface shows";
    }
}

// Idle frames do no hit test, yet the press that follows one sees the interface as it is now.
TEST_F(UiTreeTest, APressAfterIdleFramesHitsWhatIsThereNow) {
    Image& a = MakeImage("A", {0, 0}, {200, 200});
    for (int i = 0; i < 3; ++i) Frame();
    // The shift of 300 is larger than the image's width of 200, so the old and new rectangles
    // cannot overlap and each press below tells them apart. Moving after the idle frames makes
    // anything remembered from them out of date.
    a.rectTransform()->SetAnchoredPosition({300, 0});
    Frame();
    Down(Screen({0, 0}));
    EXPECT_FALSE(events->IsPointerOverGameObject()) << "the image moved away";
    // The release and the frame after it end the first press, so the one at the new place counts
    // as a press of its own.
    Up(Screen({0, 0}));
    Frame();
    Down(Screen({300, 0}));
    EXPECT_TRUE(events->IsPointerOverGameObject());
    EXPECT_TRUE(events->pointerTaken());
    Up(Screen({300, 0}));
    Frame();
    EXPECT_FALSE(events->pointerTaken()) << "an idle frame after the release gives the pointer back";
}

}  // namespace
