/*
 * Flattens the hierarchy under each root canvas into an array of nodes, then walks that array to
 * produce the draw list. Collect rebuilds the array only when the scene or the interface revision
 * differs from the stored one; otherwise it reuses the cached pointers unchecked, so whatever
 * alters the shape must also change the revision. A node's index also addresses its slot in rects_
 * and states_, and parents precede children, so a parent's results are ready when its children
 * read them.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiTree::BuildShape(Scene& scene) {
    scene_ = &scene;
    revision_ = InterfaceRevision();
    ++shapeBuilds_;
    canvases_.clear();
    roots_.clear();
    nodes_.clear();
    graphics_.clear();
    scene.FindObjectsOfType<Canvas>(canvases_);  // active and enabled, in scene order
    for (Canvas* c : canvases_) {
        // A nested canvas gets its node from the walk of the root above it.
        if (!c->isRootCanvas()) continue;
        const int first = int(nodes_.size());
        AddNode(c->transform(), -1);
        roots_.push_back({c, first, int(nodes_.size()) - first});
    }
    // Old values may survive the resize; Collect refreshes each slot before a child reads it.
    rects_.resize(nodes_.size());
    states_.resize(nodes_.size());
}

// Depth first, parent before children; an early return leaves out the whole subtree.
void UiTree::AddNode(Transform& t, int parent) {
    GameObject& o = t.gameObject();
    if (!o.activeSelf() || o.destroyed()) return;
    // A disabled canvas hides its subtree.
    const Canvas* canvas = o.GetComponent<Canvas>();
    if (canvas && !canvas->enabled()) return;
    const CanvasGroup* group = o.GetComponent<CanvasGroup>();
    // A disabled group is dropped but its subtree stays, inheriting the state from above
    // unchanged.
    if (group && !group->enabled()) group = nullptr;
    RectTransform* rt = o.GetComponent<RectTransform>();
    const int self = int(nodes_.size());
    nodes_.push_back({rt, canvas, group, parent, int(graphics_.size()), 0});
    if (rt)
        for (auto& comp : o.components()) {
            if (!comp->interfaceNode()) continue;
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (g && g->isActiveAndEnabled()) graphics_.push_back(g);
        }
    // Counted before the children add theirs, so an object's graphics stay contiguous: with 3
    // already listed and 2 added, the range is first 3, count 2.
    nodes_[std::size_t(self)].graphicCount = int(graphics_.size()) - nodes_[std::size_t(self)].firstGraphic;
    for (std::size_t i = 0; i < t.children().size(); ++i) AddNode(*t.children()[i], self);
}

void UiTree::Collect(Scene& scene) {
    if (&scene != scene_ || InterfaceRevision() != revision_) BuildShape(scene);
    items_.clear();
    // Root canvases in sortingOrder, equal orders in scene order. A stable insertion sort: a
    // handful of canvases, and std::stable_sort takes a heap buffer every frame.
    order_.clear();
    for (std::size_t i = 0; i < roots_.size(); ++i) order_.push_back(int(i));
    auto orderOf = [this](int k) { return roots_[std::size_t(k)].canvas->sortingOrder; };
    // The strict comparison keeps equal orders in place: sorting orders 2, 0, 2 give roots 1, 0,
    // 2.
    for (std::size_t i = 1; i < order_.size(); ++i)
        for (std::size_t j = i; j > 0 && orderOf(order_[j]) < orderOf(order_[j - 1]); --j) std::swap(order_[j], order_[j - 1]);
    for (int k : order_) {
        const Root& r = roots_[std::size_t(k)];
        for (int i = r.firstNode; i < r.firstNode + r.nodeCount; ++i) {
            const Node& n = nodes_[std::size_t(i)];
            const CanvasGroup::State inherited = n.parent < 0 ? CanvasGroup::State{} : states_[std::size_t(n.parent)];
            const UiRect parentRect = n.parent < 0 ? UiRect{} : rects_[std::size_t(n.parent)];
            const CanvasGroup::State state = n.group ? n.group->Apply(inherited) : inherited;
            // An object without a rect transform passes an empty rectangle on, as measuring would.
            const UiRect rect = n.rectTransform ? n.rectTransform->SyncWithParentRect(parentRect, n.canvas) : UiRect{};
            // Written only when they change: an unchanged layout then dirties no page.
            if (std::memcmp(&states_[std::size_t(i)], &state, sizeof state) != 0) states_[std::size_t(i)] = state;
            if (std::memcmp(&rects_[std::size_t(i)], &rect, sizeof rect) != 0) rects_[std::size_t(i)] = rect;
            for (int g = n.firstGraphic; g < n.firstGraphic + n.graphicCount; ++g)
                items_.push_back({graphics_[std::size_t(g)], n.rectTransform, rect, state});
        }
    }
}

}  // namespace engine
