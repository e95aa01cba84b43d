/*
 * Gives each test its own world with an event system and one scaled canvas. Widgets are built
 * under that canvas, and the pointer helpers queue one input and then tick the world once, so a
 * test can check the outcome as soon as a helper returns. Probes attached to widgets can append to
 * one shared log, which lets a test compare the order of events across several objects.
 */
#pragma once
// A world with a 1080 x 1920 reference canvas and helpers to build widgets and drive the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiTypes.h"

namespace uitest {

using namespace engine;

class UiFixture : public ::testing::Test {
protected:
    // The screen size is set before the canvas is made and before the first tick, so the first
    // layout already sees it.
    explicit UiFixture(int screenW = 1080, int screenH = 1920) {
        RegisterUiTypes();
        world.input.screenWidth = screenW;
        world.input.screenHeight = screenH;
        world.time.fixedDeltaTime = 0.f;  // no physics steps needed here
        events = &world.AddSubsystem<EventSystem>(world);
        canvas = &MakeCanvas("Canvas");
    }

    // Further canvases do not replace the canvas member: null parents and Screen() still refer to
    // the one the constructor made.
    Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject& o = world.scene().CreateObject(name);
        o.AddComponent<RectTransform>();
        Canvas* c = o.AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        o.AddComponent<CanvasScaler>();
        return *c;
    }

    RectTransform& MakeRect(const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                            Vec2 anchored, Vec2 sizeDelta) {
        GameObject& o = world.scene().CreateObject(name, parent ? parent : &canvas->transform());
        RectTransform* rt = o.AddComponent<RectTransform>();
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(anchored);
        return *rt;
    }

    // A centred image of `size` canvas units at `anchored` from the parent's centre.
    Image& MakeImage(const std::string& name, Vec2 anchored, Vec2 size, Transform* parent = nullptr) {
        // Both anchors meet at the parent's centre, so the rectangle does not stretch with the
        // parent and sizeDelta is its full size.
        RectTransform& rt = MakeRect(name, parent, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), anchored, size);
        return *rt.gameObject().AddComponent<Image>();
    }

    void Frame() { world.Tick(1.f / 60.f); }
    void Down(Vec2 p) { world.input.QueueDown(p); Frame(); }
    void Move(Vec2 p) { world.input.QueueMove(p); Frame(); }
    void Up(Vec2 p) { world.input.QueueUp(p); Frame(); }
    // Press and release land in separate ticks, so a tap takes two frames.
    void Tap(Vec2 p) { Down(p); Up(p); }

    // Screen point of a canvas point given from the canvas centre (canvas scale applied).
    Vec2 Screen(Vec2 fromCentre) const {
        // The scale is read at the call. At scale 1 on a 1080 x 1920 screen, (100, -200) gives
        // (540 + 100, 960 - 200) = (640, 760).
        float s = canvas->scaleFactor();
        return Vec2(world.input.screenWidth, world.input.screenHeight) * 0.5f + fromCentre * s;
    }

    World world;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

// Reports every pointer event it gets as "<name>.<Event>".
struct EventProbe : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IBeginDragHandler,
                    IDragHandler, IEndDragHandler {
    // Borrowed, so the vector must outlive the events; while it is null, events are dropped.
    std::vector<std::string>* log = nullptr;
    void Note(const char* what) { if (log) log->push_back(gameObject().name() + "." + what); }
    void OnPointerDown(PointerEventData&) override { Note("Down"); }
    void OnPointerUp(PointerEventData&) override { Note("Up"); }
    void OnPointerClick(PointerEventData&) override { Note("Click"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(PointerEventData&) override { Note("Drag"); }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
};

}  // namespace uitest
