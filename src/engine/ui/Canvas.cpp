/*
 * Answers questions about nesting and scale by walking the parent chain on each call, with nothing
 * cached, so a reparented canvas is right at once. A nested canvas passes the scale question to
 * the topmost one, which asks an enabled scaler first.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/World.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Field("scaleFactor", &Canvas::manualScaleFactor_);
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // The last match wins, so the walk runs to the top instead of stopping at the nearest canvas.
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (Canvas* c = p->GetComponent<Canvas>()) root = c;
    return const_cast<Canvas*>(root);
}

Vec2 Canvas::screenSize() const {
    const Input& in = gameObject().scene().world().input;
    return Vec2(float(in.screenWidth), float(in.screenHeight));
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // The root has no canvas above it, so this recurses at most once.
    if (root != this) return root->scaleFactor();
    if (const CanvasScaler* s = gameObject().GetComponent<CanvasScaler>(); s && s->enabled())
        return s->ScaleFor(screenSize());
    return manualScaleFactor_;
}

}  // namespace engine
