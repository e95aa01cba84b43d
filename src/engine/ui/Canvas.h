#pragma once
// Root of a tree of interface objects drawn in screen space on top of the 3D scene.
//
// A root canvas (one with no canvas above it) covers the screen: its rect transform is sized
// to the screen divided by the scale factor and its Transform scales local units to pixels.
// Root canvases draw in sortingOrder (higher on top; equal orders keep scene order); inside a
// canvas later siblings draw on top of earlier ones. A canvas under another canvas only groups
// its subtree (disabling it hides that subtree).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Camera;

class Canvas : public Component {
public:
    Canvas() { MarkInterfaceNode(); }
    static void Reflect(TypeBuilder<Canvas>& t);

    int sortingOrder = 0;
    float referencePixelsPerUnit = 100.f;

    // Pixels per canvas unit: the canvas scaler's value when the root canvas has an enabled
    // one, else the value set here (1 by default). A nested canvas reports its root's value.
    float scaleFactor() const;
    void SetScaleFactor(float s) { manualScaleFactor_ = s; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // Overlay canvases have no camera; kept so widgets written for camera canvases compile.
    Camera* worldCamera() const { return nullptr; }
    // The screen this canvas covers, in pixels.
    Vec2 screenSize() const;

private:
    float manualScaleFactor_ = 1.f;
};

}  // namespace engine
