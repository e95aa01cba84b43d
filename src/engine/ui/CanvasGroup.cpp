/*
 * Folds the canvas groups above an object into one state, with Resolve walking the ancestors and
 * Apply merging one group at a time.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::State CanvasGroup::Apply(State inherited) const {
    // A fresh State drops what was inherited: below a parent at alpha 0.5, a group at 0.8 yields
    // 0.8 instead of 0.4.
    State s = ignoreParentGroups ? State{} : inherited;
    s.alpha *= alpha;
    s.interactable = s.interactable && interactable;
    s.blocksRaycasts = s.blocksRaycasts && blocksRaycasts;
    return s;
}

CanvasGroup::State CanvasGroup::Resolve(const GameObject& object) {
    // Collect from the top so that ignoreParentGroups cuts off what lies above it.
    const GameObject* chain[64];
    int n = 0;
    // The bound of 64 matches the array, and levels above it are not gathered.
    for (const GameObject* o = &object; o && n < 64; o = o->parent()) chain[n++] = o;
    State s;
    for (int i = n - 1; i >= 0; --i) {
        const CanvasGroup* g = chain[i]->GetComponent<CanvasGroup>();
        if (g && g->enabled()) s = g->Apply(s);
    }
    return s;
}

}  // namespace engine
