#pragma once
// Hands the interface's quads to the renderer every drawn frame: every live graphic of every
// root canvas, back to front, coloured by its tint and its canvas groups' alpha.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/UiTree.h"

namespace engine {

class RenderSystem;

class UiOverlay : public Subsystem, public OverlaySource {
public:
    // Registers with the world's render system (adding one if it has none).
    explicit UiOverlay(World& world);
    ~UiOverlay() override;
    UiOverlay(const UiOverlay&) = delete;
    UiOverlay& operator=(const UiOverlay&) = delete;

    void CollectOverlay(std::vector<Quad2D>& out) override;

private:
    World& world_;
    RenderSystem* render_;
    UiTree tree_;
};

// Adds the interface systems to a world: the EventSystem and the overlay. Returns the first.
class EventSystem;
EventSystem& InstallUi(World& world);

}  // namespace engine
