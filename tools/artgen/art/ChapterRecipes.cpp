// The four chapter pictures of the new-chapter panel: 0 meadow at dawn, 1 desert at sunset,
// 2 forest at night, 3 frozen crystal valley. Each is a small landscape in layers, far to near.
#include <cmath>
#include <string>

#include "art/Palette.h"
#include "art/Recipes.h"
#include "art/Rng.h"

namespace art::recipes {

namespace {

using namespace palette;

// The scenes place things in these pixel units with y growing upward, so 0 is the bottom edge and
// 256 the top. They set no frame of their own.
constexpr int kW = 512, kH = 256;

struct Wave {
    // Amplitude is in pixels, frequency in radians per pixel, phase in radians. A frequency of
    // 0.012 repeats after 2π / 0.012, about 524 px, so it makes roughly one swell across the
    // picture.
    float amplitude, frequency, phase;
};

// The ground below a wavy skyline y = base + sum of sines.
Shape ground(float base, std::vector<Wave> waves) {
    // The sines can peak together, so the bound adds all the amplitudes. Base 98 with waves of 12
    // and 6 can't rise above 116, and the box below ends at 118.
    float top = base;
    for (const Wave& w : waves) top += std::fabs(w.amplitude);
    // The lambda holds copies of base and waves, since the returned shape is evaluated after this
    // call has ended.
    return {[base, waves](Vec2 p) {
                float h = base, slope = 0.f;
                for (const Wave& w : waves) {
                    h += w.amplitude * std::sin(w.frequency * p.x + w.phase);
                    // This is the derivative of the line above; the two must change together or
                    // the distance below goes wrong.
                    slope += w.amplitude * w.frequency * std::cos(w.frequency * p.x + w.phase);
                }
                // Negative below the skyline, positive above. The height difference overstates the
                // distance on a slope, so it is divided by the slope's length factor: 10 px above
                // a 45 degree slope is about 7.1 px from it. That keeps soft edges about equally
                // wide on steep and flat stretches.
                return (p.y - h) / std::sqrt(1.f + slope * slope);
            },
            Bounds{-8.f, -8.f, kW + 8.f, top + 2.f}};
}

// Everything above a shape's edge (the shape turned inside out), kept to the picture.
Shape above(const Shape& s) {
    // The bounds can't come from s, because they enclose its inside and the result is its outside;
    // the whole picture with an 8 px margin is used instead.
    return {[s](Vec2 p) { return -s(p); }, Bounds{-8.f, -8.f, kW + 8.f, kH + 8.f}};
}

// Stop 0 is the colour at the bottom edge and stop 1 the colour at the top. The rectangle reaches
// 4 px past the picture on each side, so its own edge never shows.
void sky(Canvas& c, std::vector<Paint::Stop> stops) {
    c.fill(Shape::rect({kW * 0.5f, kH * 0.5f}, {kW * 0.5f + 4.f, kH * 0.5f + 4.f}),
           Paint::linear({0.f, 0.f}, {0.f, static_cast<float>(kH)}, std::move(stops)));
}

// Sizes are multiples of s around `at`. The four circles become one shape before filling, so a
// see-through colour doesn't darken where they overlap. The cut at 0.3 s below `at` lies above the
// lowest point of each circle (0.4 to 0.55 s below), which gives the cloud a flat base.
void cloud(Canvas& c, Vec2 at, float s, Rgba colour) {
    const Shape puff = Shape::circle(at + Vec2{-1.1f, 0.f} * s, 0.55f * s)
                           .smoothUnion(Shape::circle(at + Vec2{-0.35f, 0.35f} * s, 0.75f * s), 0.3f * s)
                           .smoothUnion(Shape::circle(at + Vec2{0.55f, 0.2f} * s, 0.6f * s), 0.3f * s)
                           .smoothUnion(Shape::circle(at + Vec2{1.2f, -0.05f} * s, 0.45f * s), 0.3f * s) &
                       Shape::halfPlane(at + Vec2{0.f, -0.3f * s}, {0.f, -1.f});
    c.fill(puff, colour);
}

void roundTree(Canvas& c, Vec2 base, float s, Rgba leaf) {
    c.fill(Shape::rect(base + Vec2{0.f, 0.4f * s}, {0.1f * s, 0.45f * s}, 0.05f * s), Rgba::hex(0x8A5A3C));
    const Shape crown = Shape::circle(base + Vec2{0.f, 1.15f * s}, 0.5f * s)
                            .smoothUnion(Shape::circle(base + Vec2{-0.35f * s, 0.85f * s}, 0.38f * s), 0.15f * s)
                            .smoothUnion(Shape::circle(base + Vec2{0.38f * s, 0.88f * s}, 0.36f * s), 0.15f * s);
    c.fill(crown, leaf);
    // The highlight circle reaches 1.8 s, above the crown's top at 1.65 s, so it is cut to the
    // crown.
    c.fill(crown & Shape::circle(base + Vec2{-0.2f * s, 1.35f * s}, 0.45f * s), leaf.lighter(0.18f));
}

// Three tiers, narrower toward the top, over a short trunk. They start at 0.12, 0.36 and 0.60 of h
// and end at 0.58, 0.78 and 0.98, so each upper tier begins below the tip of the one beneath and
// no gap opens.
Shape pine(Vec2 base, float h, float w) {
    Shape tree = Shape::rect(base + Vec2{0.f, h * 0.08f}, {w * 0.08f, h * 0.1f});
    for (int i = 0; i < 3; ++i) {
        const float y0 = base.y + h * (0.12f + 0.24f * static_cast<float>(i));
        const float half = w * 0.5f * (1.f - 0.22f * static_cast<float>(i));
        const float top = y0 + h * (0.46f - 0.04f * static_cast<float>(i));
        tree = tree | Shape::polygon({{base.x - half, y0}, {base.x + half, y0}, {base.x, top}}).grown(h * 0.015f);
    }
    return tree;
}

// The left arm leaves the trunk at 0.55 s and the right one at 0.75 s, both bending up. The light
// stripe's far side is 0.098 s from the axis, inside the trunk's radius of 0.16 s, so it needs no
// clipping.
void cactus(Canvas& c, Vec2 base, float s, Rgba colour) {
    const float r = 0.16f * s;
    const Shape body = Shape::capsule(base, base + Vec2{0.f, 1.3f * s}, r) |
                       Shape::polyline({base + Vec2{0.f, 0.55f * s}, base + Vec2{-0.42f * s, 0.55f * s},
                                        base + Vec2{-0.42f * s, 0.95f * s}},
                                       r * 0.75f) |
                       Shape::polyline({base + Vec2{0.f, 0.75f * s}, base + Vec2{0.38f * s, 0.75f * s},
                                        base + Vec2{0.38f * s, 1.08f * s}},
                                       r * 0.7f);
    c.fill(body, colour);
    c.fill(Shape::capsule(base + Vec2{-0.05f * s, 0.1f * s}, base + Vec2{-0.05f * s, 1.3f * s}, r * 0.3f),
           colour.lighter(0.2f));
}

// Both outlines turn about `base`, so the foot stays put whatever the tilt and the facet keeps its
// place on the prism. The gradient isn't turned: it runs straight up from deep to light. Glow,
// body, facet and outline go in that order because each is painted over the last.
void crystal(Canvas& c, Vec2 base, float w, float h, float tilt, Rgba light, Rgba deep) {
    const float hw = w * 0.5f;
    const Shape prism = Shape::polygon({{base.x - hw, base.y}, {base.x + hw, base.y}, {base.x + hw, base.y + h * 0.74f},
                                        {base.x, base.y + h}, {base.x - hw, base.y + h * 0.74f}})
                            .rotated(tilt, base);
    // The facet covers the left side up to just short of the middle. Its inner corner at 0.97 h
    // sits right under the prism's sloping edge, which is at 0.974 h there.
    const Shape facet = Shape::polygon({{base.x - hw, base.y}, {base.x - hw * 0.1f, base.y}, {base.x - hw * 0.1f, base.y + h * 0.97f},
                                        {base.x - hw, base.y + h * 0.74f}})
                            .rotated(tilt, base);
    c.glow(prism, w * 0.5f, light.withAlpha(0.35f));
    c.fill(prism, Paint::linear(base + Vec2{0.f, h}, base, light, deep));
    c.fill(facet & prism, white.withAlpha(0.35f));
    c.stroke(prism, 1.5f, white.withAlpha(0.7f));
}

void sparkleStar(Canvas& c, Vec2 at, float size, Rgba colour) {
    c.glow(Shape::circle(at, size * 0.15f), size * 1.2f, colour.withAlpha(0.3f));
    c.fill(Shape::star(at, size, size * 0.25f, 4, 90.f), colour);
}

// Rounded corners and a light inner frame, so the picture sits in its panel like a card.
void frame(Canvas& c) {
    // Unlike the sky's rectangle, the card matches the picture exactly, so the mask takes away
    // just the rounded corners. Scenes call this last, as anything painted later would escape the
    // cut and cover the frame.
    const Shape card = Shape::rect({kW * 0.5f, kH * 0.5f}, {kW * 0.5f, kH * 0.5f}, 26.f);
    c.mask(card);
    c.stroke(card.grown(-4.f), 5.f, white.withAlpha(0.85f));
}

void meadowDawn(Canvas& c) {
    sky(c, {{0.f, Rgba::hex(0xFFE6A6)}, {0.38f, Rgba::hex(0xFFD0B8)}, {0.7f, Rgba::hex(0xC9C7EE)}, {1.f, Rgba::hex(0x93C2EE)}});
    // The sun is painted before the hills, which cover its foot: at x = 330 the far skyline is at
    // about 84 while the disc reaches down to 70.
    const Vec2 sun{330.f, 104.f};
    c.glow(Shape::circle(sun, 34.f), 70.f, Rgba::hex(0xFFF0B0, 0.55f));
    c.fill(Shape::circle(sun, 34.f), Rgba::hex(0xFFF6D2));
    cloud(c, {112.f, 196.f}, 30.f, white.withAlpha(0.85f));
    cloud(c, {420.f, 214.f}, 22.f, white.withAlpha(0.75f));
    cloud(c, {250.f, 170.f}, 14.f, white.withAlpha(0.55f));
    c.fill(ground(98.f, {{12.f, 0.012f, 0.4f}, {6.f, 0.031f, 1.9f}}), Rgba::hex(0xB3DB96));
    c.fill(ground(72.f, {{14.f, 0.009f, 2.2f}, {5.f, 0.027f, 0.3f}}), Rgba::hex(0x86CB6C));
    // The first pair names its type because a bare inner list would give `auto` nothing to deduce
    // from.
    for (auto [x, s] : {std::pair{64.f, 44.f}, {150.f, 34.f}, {438.f, 40.f}, {486.f, 30.f}}) {
        // This repeats the skyline of the hill filled just above, with the same base and waves;
        // change one and the trees float or sink. For x = 64 it gives 72 + 5.0 + 4.5 = 81.5, and
        // the tree's foot goes 6 px lower, onto the hillside.
        const float y = 72.f + 14.f * std::sin(0.009f * x + 2.2f) + 5.f * std::sin(0.027f * x + 0.3f);
        roundTree(c, {x, y - 6.f}, s, Rgba::hex(0x4FA84A));
    }
    const Shape front = ground(38.f, {{10.f, 0.011f, 4.f}, {4.f, 0.04f, 1.f}});
    // The gradient starts at 52, the highest the front skyline can reach (38 + 10 + 4).
    c.fill(front, Paint::linear({0.f, 52.f}, {0.f, 0.f}, Rgba::hex(0x69BD5A), Rgba::hex(0x4C9E47)));
    // The fixed seed keeps the flowers in the same places from run to run. An added or removed
    // draw in the loop shifts all the values after it.
    Rng rng(11);
    const Rgba flowers[] = {white, Rgba::hex(0xFF8FB1), Rgba::hex(0xFFD84D)};
    for (int i = 0; i < 34; ++i) {
        const Vec2 at{rng.range(8.f, kW - 8.f), rng.range(6.f, 34.f)};
        // The 3 must match the number of colours above.
        const Rgba col = flowers[rng.next() % 3];
        const float r = rng.range(2.f, 3.6f);
        c.fill(Shape::circle(at, r), col);
        c.fill(Shape::circle(at, r * 0.4f), Rgba::hex(0xFFB13D));
    }
    frame(c);
}

void desertSunset(Canvas& c) {
    sky(c, {{0.f, Rgba::hex(0xFFC973)}, {0.3f, Rgba::hex(0xFF9250)}, {0.62f, Rgba::hex(0xE2587A)}, {1.f, Rgba::hex(0x5B3A8E)}});
    Rng rng(23);
    for (int i = 0; i < 10; ++i) {
        const Vec2 at{rng.range(10.f, kW - 10.f), rng.range(190.f, 248.f)};
        c.fill(Shape::circle(at, rng.range(0.8f, 1.7f)), white.withAlpha(rng.range(0.4f, 0.8f)));
    }
    const Vec2 sun{256.f, 116.f};
    const Shape disc = Shape::circle(sun, 58.f);
    // The glow uses the whole disc, so it also fills the gaps that the stripes are about to cut.
    c.glow(disc, 60.f, Rgba::hex(0xFFD27A, 0.5f));
    Shape striped = disc;
    for (int i = 0; i < 4; ++i) {
        // The cuts step down 10 px and grow thicker: centred at 112, 102, 92 and 82 with heights
        // 2.4, 4.6, 6.8 and 9 px. A much faster growth would make them run together; the last two
        // are 2.1 px apart. Their half width of 70 passes the radius of 58, so they cross the disc
        // fully.
        const float y = sun.y - 4.f - 10.f * static_cast<float>(i);
        striped = striped - Shape::rect({sun.x, y}, {70.f, 1.2f + 1.1f * static_cast<float>(i)});
    }
    c.fill(striped, Paint::linear(sun + Vec2{0.f, 58.f}, sun - Vec2{0.f, 58.f}, Rgba::hex(0xFFF1B0), Rgba::hex(0xFF8A4A)));
    const Rgba mesa = Rgba::hex(0xA8466A);
    c.fill(Shape::polygon({{-10.f, 60.f}, {-10.f, 128.f}, {40.f, 130.f}, {52.f, 146.f}, {118.f, 146.f}, {128.f, 128.f},
                           {150.f, 120.f}, {166.f, 60.f}}).grown(2.f),
           mesa);
    c.fill(Shape::polygon({{360.f, 60.f}, {384.f, 112.f}, {398.f, 114.f}, {404.f, 126.f}, {450.f, 126.f}, {458.f, 110.f},
                           {522.f, 106.f}, {522.f, 60.f}}).grown(2.f),
           mesa.darker(0.08f));
    c.fill(ground(70.f, {{10.f, 0.01f, 1.2f}, {5.f, 0.025f, 3.f}}), Rgba::hex(0xF2A65E));
    // The feet are well below the skyline of the dune just filled (54 against about 74 at x = 96),
    // so the cacti stand on its face.
    cactus(c, {96.f, 54.f}, 46.f, Rgba::hex(0x3F8C5A));
    cactus(c, {440.f, 44.f}, 36.f, Rgba::hex(0x367D50));
    const Shape front = ground(36.f, {{12.f, 0.008f, 0.2f}, {4.f, 0.03f, 2.f}});
    c.fill(front, Paint::linear({0.f, 52.f}, {0.f, 0.f}, Rgba::hex(0xE08A43), Rgba::hex(0xC56E34)));
    // Both grounds share one wave and differ in base, so what lies between them is a band 8 px
    // high that follows the curve.
    c.fill(ground(22.f, {{6.f, 0.012f, 1.f}}) & above(ground(14.f, {{6.f, 0.012f, 1.f}})), Rgba::hex(0xEE9D56, 0.5f));
    frame(c);
}

void nightForest(Canvas& c) {
    sky(c, {{0.f, Rgba::hex(0x2F5C7C)}, {0.35f, Rgba::hex(0x1F3A6A)}, {1.f, Rgba::hex(0x0B1434)}});
    Rng rng(37);
    for (int i = 0; i < 46; ++i) {
        const Vec2 at{rng.range(6.f, kW - 6.f), rng.range(110.f, 250.f)};
        c.fill(Shape::circle(at, rng.range(0.7f, 1.8f)), white.withAlpha(rng.range(0.45f, 0.95f)));
    }
    sparkleStar(c, {92.f, 214.f}, 7.f, white);
    sparkleStar(c, {300.f, 232.f}, 5.f, white);
    sparkleStar(c, {190.f, 180.f}, 4.f, white);
    const Vec2 moon{404.f, 196.f};
    // The removed circle is shifted up and to the right by about 15.8 px. That opens the moon on
    // that side and leaves it about 20 px thick at the lower left.
    const Shape crescent = Shape::circle(moon, 28.f) - Shape::circle(moon + Vec2{13.f, 9.f}, 24.f);
    c.glow(Shape::circle(moon, 28.f), 46.f, Rgba::hex(0xF6F0CF, 0.18f));
    c.fill(crescent, Rgba::hex(0xF7F0C8));
    const Rgba far = Rgba::hex(0x1F4262);
    c.fill(ground(70.f, {{8.f, 0.013f, 0.5f}}), far);
    for (int i = 0; i < 17; ++i) {
        // Trees stand 30 px apart with up to 8 px of jitter, so neighbours stay at least 14 px
        // apart. They share the ridge's colour and merge with it into one silhouette.
        const float x = 16.f + static_cast<float>(i) * 30.f + rng.range(-8.f, 8.f);
        c.fill(pine({x, 64.f}, rng.range(60.f, 92.f), rng.range(30.f, 40.f)), far);
    }
    const Rgba near = Rgba::hex(0x10283B);
    c.fill(ground(30.f, {{6.f, 0.012f, 2.f}}), near);
    // Tall trees frame the sides and a low one stands in the middle, leaving the far forest in
    // view. The feet at 22 are below the lowest point of the near ground, 24, so they are buried
    // in the same colour.
    for (auto [x, h] : {std::pair{30.f, 150.f}, {84.f, 118.f}, {430.f, 128.f}, {488.f, 160.f}, {250.f, 74.f}})
        c.fill(pine({x, 22.f}, h, h * 0.5f), near);
    // The fireflies come after the trees so that none is hidden behind a trunk.
    for (int i = 0; i < 16; ++i) {
        const Vec2 at{rng.range(20.f, kW - 20.f), rng.range(30.f, 120.f)};
        c.glow(Shape::circle(at, 1.6f), 9.f, Rgba::hex(0xE6FF8A, 0.5f));
        c.fill(Shape::circle(at, 1.8f), Rgba::hex(0xF4FFC0));
    }
    frame(c);
}

void frozenCrystal(Canvas& c) {
    sky(c, {{0.f, Rgba::hex(0xF2FCFF)}, {0.45f, Rgba::hex(0xC6EBFA)}, {1.f, Rgba::hex(0x79BFEA)}});
    // An aurora ribbon across the upper sky.
    const Shape ribbon = ground(196.f, {{14.f, 0.011f, 0.7f}, {5.f, 0.03f, 2.f}}) &
                         above(ground(178.f, {{14.f, 0.011f, 0.7f}, {5.f, 0.03f, 2.f}}));
    // The ribbon is 18 px high along its whole length, because its two edges share the same waves.
    c.softFill(ribbon, 8.f, Paint::linear({0.f, 170.f}, {0.f, 212.f}, Rgba::hex(0x8AF3C8, 0.55f), Rgba::hex(0xB59CFF, 0.25f)));
    auto mountain = [&](std::vector<Vec2> pts, float snowLine, Rgba rock) {
        const Shape m = Shape::polygon(std::move(pts)).grown(1.5f);
        c.fill(m, Paint::linear({0.f, 180.f}, {0.f, 60.f}, rock.lighter(0.15f), rock));
        // Snow lies above a jagged line that strays up to 7 px from snowLine. With 146 it starts
        // between 139 and 153, so the peaks at 168 and 190 turn white while the saddle at 136
        // stays rock.
        c.fill(m & above(ground(snowLine, {{5.f, 0.06f, 0.f}, {2.f, 0.13f, 1.f}})), white.withAlpha(0.95f));
    };
    mountain({{-20.f, 60.f}, {70.f, 168.f}, {110.f, 136.f}, {170.f, 190.f}, {260.f, 60.f}}, 146.f, Rgba::hex(0x8CB8DC));
    mountain({{200.f, 60.f}, {330.f, 176.f}, {372.f, 148.f}, {430.f, 200.f}, {540.f, 60.f}}, 156.f, Rgba::hex(0x7FAAD4));
    const Shape field = ground(54.f, {{5.f, 0.012f, 1.f}, {2.f, 0.05f, 0.f}});
    c.fill(field, Paint::linear({0.f, 60.f}, {0.f, 0.f}, Rgba::hex(0xF4FBFF), Rgba::hex(0xC3E4F5)));
    const Rgba ice = Rgba::hex(0x9FF4F0), deep = Rgba::hex(0x3C9BDB);
    // Later crystals cover earlier ones in their group. All the feet lie below the lowest possible
    // skyline of the snow field, 47, so the crystals stand on it.
    crystal(c, {92.f, 34.f}, 26.f, 92.f, 12.f, ice, deep);
    crystal(c, {118.f, 30.f}, 34.f, 124.f, -6.f, ice, deep);
    crystal(c, {146.f, 34.f}, 22.f, 70.f, -24.f, ice, deep);
    crystal(c, {392.f, 40.f}, 22.f, 76.f, 18.f, ice, deep);
    crystal(c, {414.f, 36.f}, 30.f, 104.f, -4.f, ice, deep);
    crystal(c, {262.f, 46.f}, 14.f, 40.f, 8.f, ice, deep);
    Rng rng(53);
    // The flakes fall in front of the crystals and mountains, hence this late place in the order.
    for (int i = 0; i < 40; ++i) {
        const Vec2 at{rng.range(6.f, kW - 6.f), rng.range(10.f, 250.f)};
        c.fill(Shape::circle(at, rng.range(1.f, 2.6f)), white.withAlpha(rng.range(0.6f, 0.95f)));
    }
    sparkleStar(c, {132.f, 150.f}, 7.f, white);
    sparkleStar(c, {420.f, 138.f}, 6.f, white);
    frame(c);
}

}  // namespace

void addChapters(std::vector<Picture>& out) {
    // The position in this list becomes the number in the picture's name, so reordering it gives
    // chapters each other's pictures. The functions are just stored here; they run when the
    // picture is drawn.
    const std::function<void(Canvas&)> draws[] = {meadowDawn, desertSunset, nightForest, frozenCrystal};
    for (int i = 0; i < 4; ++i) {
        Picture p;
        p.name = "chapter_" + std::to_string(i);
        p.width = kW;
        p.height = kH;
        p.kind = "picture";
        p.draw = draws[i];
        out.push_back(std::move(p));
    }
}

}  // namespace art::recipes
