// The publisher's splash picture, shown by the start scene while the game scene loads.
#include "art/Palette.h"
#include "art/PromoFrames.h"
#include "art/Recipes.h"
#include "art/StrokeFont.h"
#include "art/UiStyle.h"

namespace art::recipes {

namespace {

using namespace palette;

constexpr Rgba kDusk = Rgba::hex(0x3A2D6B);

// The publisher's mark: a ring orbited by a small sun, the ring's gap facing up-right.
Shape orbitMark(Vec2 centre, float r) {
    const Shape ring = Shape::arc(centre, r, 70.f, 400.f, r * 0.22f);
    const Shape sun = Shape::circle(centre + Vec2{r * 0.62f, r * 0.62f}, r * 0.2f);
    const Shape core = Shape::circle(centre, r * 0.34f);
    return ring | sun | core;
}

}  // namespace

void addStartup(std::vector<Picture>& out) {
    Picture splash;
    splash.name = "orvane_splash";
    splash.width = 720;
    splash.height = 720;
    splash.kind = "splash";
    splash.draw = [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        const float w = float(c.width()), h = float(c.height());
        const Vec2 centre{w * 0.5f, h * 0.58f};
        c.glow(Shape::circle(centre, 120.f), 150.f, portal.withAlpha(0.35f));
        const Shape mark = orbitMark(centre, 140.f);
        c.shadow(mark, {0.f, -8.f}, 10.f, shadow);
        c.fill(mark, Paint::linear(centre + Vec2{0.f, 150.f}, centre - Vec2{0.f, 150.f}, goldLight, gold));
        c.fill(Shape::circle(centre, 140.f * 0.34f).grown(-14.f), kDusk);
        const StrokeFont::Style big{84.f, 17.f, 10.f};
        UiStyle::lettering(c, StrokeFont::centred("ORVANE", {w * 0.5f, h * 0.2f}, big),
                           Paint::linear({0.f, h * 0.26f}, {0.f, h * 0.14f}, white, cream), ink, 6.f, 5.f);
        const StrokeFont::Style small{30.f, 6.f, 14.f};
        c.fill(StrokeFont::centred("GAMES", {w * 0.5f, h * 0.08f}, small), tealLight);
    };
    out.push_back(std::move(splash));

    // The first frame of each promotion stands in for the button until its clip starts.
    for (int i = 0; i < PromoFrames::kCount; ++i) {
        Picture p;
        p.name = "promo_poster_" + std::to_string(i);
        p.width = PromoFrames::kWidth;
        p.height = PromoFrames::kHeight;
        p.kind = "poster";
        p.draw = [i](Canvas& c) { PromoFrames::draw(c, i, 0, PromoFrames::kFrames); };
        out.push_back(std::move(p));
    }
}

}  // namespace art::recipes
