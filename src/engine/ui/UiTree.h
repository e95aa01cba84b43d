#pragma once
// The live graphics of every canvas of a scene in draw order (back to front), each with the
// combined state of the canvas groups above it. Walking the tree also brings every rect
// transform's layout up to date. Shared by the event pass (hit tests front to back) and the
// overlay (drawing back to front).
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Scene;
class Transform;

class UiTree {
public:
    struct Item {
        Graphic* graphic;
        RectTransform* rectTransform;
        UiRect rect;  // its rectangle in local units, measured during the walk
        CanvasGroup::State group;
    };

    // Rebuilds the list; buffers are reused, so a steady frame does not allocate.
    void Collect(Scene& scene);
    const std::vector<Item>& items() const { return items_; }

private:
    void Walk(Transform& t, CanvasGroup::State state, const UiRect& parentRect);

    std::vector<Canvas*> canvases_;
    std::vector<Item> items_;
};

}  // namespace engine
