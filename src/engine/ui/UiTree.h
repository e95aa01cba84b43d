#pragma once
// The live graphics of every canvas of a scene in draw order (back to front), each with the
// combined state of the canvas groups above it. Walking the tree also brings every rect
// transform's layout up to date. Shared by the event pass (hit tests front to back) and the
// overlay (drawing back to front).
//
// The shape of the tree (which objects, graphics and groups, in which order) is kept between
// walks and found afresh only when the interface changed shape (see InterfaceRevision in
// Component.h) or another scene is walked; a walk over an unchanged shape only lays out the
// rectangles and folds the groups' current values.
#include <cstdint>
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
    // How many times the shape was found afresh (for tests and benchmarks).
    std::uint64_t shapeBuilds() const { return shapeBuilds_; }

private:
    // One object of a canvas's subtree, in walk order.
    struct Node {
        RectTransform* rectTransform;  // may be null: passes an empty rectangle on
        const Canvas* canvas;          // the object's canvas, or null
        const CanvasGroup* group;      // enabled group on the object, or null
        int parent;                    // index of the parent node, -1 under the root
        int firstGraphic, graphicCount;
    };
    struct Root {
        Canvas* canvas;
        int firstNode, nodeCount;
    };

    void BuildShape(Scene& scene);
    void AddNode(Transform& t, int parent);

    Scene* scene_ = nullptr;
    std::uint64_t revision_ = 0;
    std::uint64_t shapeBuilds_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<Root> roots_;  // in scene order
    std::vector<int> order_;   // roots_ in drawing order
    std::vector<Node> nodes_;
    std::vector<Graphic*> graphics_;
    std::vector<UiRect> rects_;                 // per node, during a walk
    std::vector<CanvasGroup::State> states_;    // per node, during a walk
    std::vector<Item> items_;
};

}  // namespace engine
