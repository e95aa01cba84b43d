#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiTree::Collect(Scene& scene) {
    items_.clear();
    canvases_.clear();
    scene.FindObjectsOfType<Canvas>(canvases_);  // active and enabled, in scene order
    std::size_t w = 0;
    for (Canvas* c : canvases_)
        if (c->isRootCanvas()) canvases_[w++] = c;
    canvases_.resize(w);
    // Stable insertion sort: a handful of canvases, and std::stable_sort takes a heap buffer
    // every frame.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j]->sortingOrder < canvases_[j - 1]->sortingOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    for (Canvas* c : canvases_) Walk(c->transform(), CanvasGroup::State{}, UiRect{});
}

void UiTree::Walk(Transform& t, CanvasGroup::State state, const UiRect& parentRect) {
    GameObject& o = t.gameObject();
    if (!o.activeSelf() || o.destroyed()) return;
    // A disabled canvas hides its subtree.
    if (Canvas* c = o.GetComponent<Canvas>(); c && !c->enabled()) return;
    if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) state = g->Apply(state);
    RectTransform* rt = o.GetComponent<RectTransform>();
    // An object without a rect transform passes an empty rectangle on, as measuring would.
    UiRect rect = rt ? rt->SyncWithParentRect(parentRect) : UiRect{};
    if (rt)
        for (auto& comp : o.components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (g && g->isActiveAndEnabled()) items_.push_back({g, rt, rect, state});
        }
    for (std::size_t i = 0; i < t.children().size(); ++i) Walk(*t.children()[i], state, rect);
}

}  // namespace engine
