#pragma once
// Alpha and input switches for a whole subtree of interface objects. Groups multiply down the
// hierarchy (a group with ignoreParentGroups starts afresh); a disabled group has no effect.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class CanvasGroup : public Component {
public:
    CanvasGroup() { MarkInterfaceNode(); }
    static void Reflect(TypeBuilder<CanvasGroup>& t);

    float alpha = 1.f;
    bool interactable = true;    // false: widgets below see no pointer events (they still block)
    bool blocksRaycasts = true;  // false: the pointer passes through to what lies below
    bool ignoreParentGroups = false;

    // The combined effect of every group on `object` and its ancestors.
    struct State {
        float alpha = 1.f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static State Resolve(const GameObject& object);
    // Folds this group into the state inherited from above.
    State Apply(State inherited) const;

};

}  // namespace engine
