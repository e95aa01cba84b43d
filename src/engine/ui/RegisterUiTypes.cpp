/*
 * Enters the interface enumerations, with their value names, and then the component types into the
 * registry returned by TypeRegistry::Get(). No state is kept here. PersistentCall looks up
 * component types by name in the same registry, and loading a call fails when its type is not
 * found there.
 */
#include "engine/ui/RegisterUiTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/JoystickBase.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticles.h"

namespace engine {

void RegisterUiTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.RegisterEnum<CanvasScaler::ScaleMode>({"ConstantPixelSize", "ScaleWithScreenSize"});
    r.RegisterEnum<Image::Type>({"Simple", "Sliced", "Filled"});
    r.RegisterEnum<Image::FillMethod>({"Horizontal", "Vertical"});
    r.RegisterEnum<Text::Anchor>({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
    r.RegisterEnum<Text::Style>({"Normal", "Bold"});
    r.RegisterEnum<Text::HorizontalWrap>({"Wrap", "Overflow"});
    r.RegisterEnum<Text::VerticalWrap>({"Truncate", "Overflow"});
    // The names for Transition, Slider::Direction and AxisOptions stand in the order their headers
    // declare the values; keep the two in step when adding or moving one.
    r.RegisterEnum<Selectable::Transition>({"None", "ColorTint"});
    r.RegisterEnum<Slider::Direction>({"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});
    r.RegisterEnum<JoystickBase::AxisOptions>({"Both", "Horizontal", "Vertical"});

    r.Ensure<RectTransform>();
    r.Ensure<Canvas>();
    r.Ensure<CanvasScaler>();
    r.Ensure<CanvasGroup>();
    // Graphic precedes RawImage, and Selectable precedes Slider, which name them as base in their
    // Reflect functions.
    r.Ensure<Graphic>();
    r.Ensure<Image>();
    r.Ensure<RawImage>();
    r.Ensure<Text>();
    r.Ensure<UiParticles>();
    r.Ensure<Selectable>();
    r.Ensure<Button>();
    r.Ensure<Slider>();
    r.Ensure<JoystickBase>();
}

}  // namespace engine
