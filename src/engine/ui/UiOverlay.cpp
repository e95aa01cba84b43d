#include "engine/ui/UiOverlay.h"

#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

UiOverlay::UiOverlay(World& world) : world_(world), render_(&RenderSystem::Of(world)) {
    render_->AddOverlaySource(this);
}

// Subsystems are torn down in phase order and this one precedes the renderer (order 100), so
// the renderer is still alive here.
UiOverlay::~UiOverlay() { render_->RemoveOverlaySource(this); }

void UiOverlay::CollectOverlay(std::vector<Quad2D>& out) {
    tree_.Collect(world_.scene());
    for (const UiTree::Item& item : tree_.items()) {
        if (item.group.alpha <= 0.f) continue;
        Color multiply = item.graphic->tint() * Color(1.f, 1.f, 1.f, item.group.alpha);
        item.graphic->Populate(*item.rectTransform, item.rect, multiply, out);
    }
}

EventSystem& InstallUi(World& world) {
    EventSystem* events = world.GetSubsystem<EventSystem>();
    if (!events) events = &world.AddSubsystem<EventSystem>(world);
    if (!world.GetSubsystem<UiOverlay>()) world.AddSubsystem<UiOverlay>(world);
    return *events;
}

}  // namespace engine
