// The pictures of the nine tutorial cards, one per card: how to play, the lever, the cage, the
// blue switch, the mine, the cannon, the cage trap, the golem and the monster. Each is a small scene on a strip of floor
// with a caption along its foot, drawn in pixels (y up) on a 512 x 256 canvas.
#include <cmath>

#include "art/Icons.h"
#include "art/Palette.h"
#include "art/Recipes.h"
#include "art/StrokeFont.h"
#include "art/UiStyle.h"

namespace art::recipes {

namespace {

using namespace palette;

constexpr int kW = 512, kH = 256;
constexpr float kFloorY = 92.f;  // top of the floor strip
constexpr Rgba kFloor = Rgba::hex(0xFBE3C8);
constexpr Rgba kFloorLip = Rgba::hex(0xE2B98F);
// The doors as the stages paint them: amber opens, navy is the blue switch's gem door.
constexpr Rgba kDoorOpening = Rgba::hex(0xF79E2E);
constexpr Rgba kGemDoor = Rgba::hex(0x334DA3);
constexpr Rgba kBars = Rgba::hex(0x5B4A86);
constexpr Rgba kBlue = Rgba::hex(0x2F8CFF);
constexpr Rgba kBlueLight = Rgba::hex(0x8CC8FF);
constexpr Rgba kGolem = Rgba::hex(0x6C6A7C);
constexpr Rgba kMine = Rgba::hex(0x2A2428);
constexpr Rgba kMineSpike = Rgba::hex(0xFF8C14);
// The monsters' lime green, as their skin material paints them.
constexpr Rgba kMonster = Rgba::hex(0x80D133);
constexpr Rgba kDanger = Rgba::hex(0xFF5A4E);

Picture card(std::string name, std::function<void(Canvas&)> draw) {
    Picture p;
    p.name = std::move(name);
    p.width = kW;
    p.height = kH;
    p.kind = "picture";
    p.draw = std::move(draw);
    return p;
}

void outlined(Canvas& c, const Shape& s, const Paint& fill, float outline = 3.f) {
    c.fill(s.grown(outline), ink);
    c.fill(s, fill);
}

// The strip of floor every card stands on: a top face and a darker front lip.
void floorStrip(Canvas& c, float x0, float x1) {
    const Shape top = Shape::polygon({{x0 + 18.f, kFloorY}, {x1 - 18.f, kFloorY}, {x1, kFloorY - 26.f}, {x0, kFloorY - 26.f}});
    const Shape lip = Shape::rect({(x0 + x1) * 0.5f, kFloorY - 34.f}, {(x1 - x0) * 0.5f, 8.f}, 3.f);
    c.shadow(top | lip, {0.f, -4.f}, 6.f, shadow);
    c.fill((top | lip).grown(3.f), ink);
    c.fill(lip, kFloorLip);
    c.fill(top, Paint::linear({0.f, kFloorY}, {0.f, kFloorY - 26.f}, kFloor, kFloor.darker(0.05f)));
}

// The character (or its ghost) standing with its feet at `feet`, `h` pixels tall.
void character(Canvas& c, Vec2 feet, float h, bool ghost = false, float opacity = 1.f) {
    const float r = h * 0.5f;
    const Vec2 centre = feet + Vec2{0.f, r};
    const Rgba top = ghost ? tealLight : Rgba::hex(0xFF8A7A);
    const Rgba bottom = ghost ? teal : Rgba::hex(0xE8574F);
    const Rgba rim = ghost ? tealDark : ink;
    c.fill(Shape::ellipse(feet, {r * 0.75f, r * 0.18f}), shadow, opacity);
    const Shape bodyShape = Shape::ellipse(centre, {r * 0.72f, r});
    c.fill(bodyShape.grown(3.f), rim, opacity);
    c.fill(bodyShape, Paint::linear(centre + Vec2{0.f, r}, centre - Vec2{0.f, r}, top, bottom), opacity);
    for (float side : {-1.f, 1.f}) {
        const Vec2 e = centre + Vec2{side * r * 0.28f, r * 0.18f};
        c.fill(Shape::ellipse(e, {r * 0.1f, r * 0.15f}), ghost ? tealDark.darker(0.4f) : eye, opacity);
        c.fill(Shape::circle(e + Vec2{r * 0.03f, r * 0.05f}, r * 0.04f), white, opacity);
    }
    c.fill(Shape::ellipse(centre + Vec2{-r * 0.3f, r * 0.55f}, {r * 0.18f, r * 0.1f}), white.withAlpha(0.5f), opacity);
}

// A dashed path from a to b (dots of radius `r` every `step` pixels).
void dashes(Canvas& c, Vec2 a, Vec2 b, float r, float step, Rgba colour) {
    const float len = length(b - a);
    const Vec2 d = (b - a) / len;
    for (float t = 0.f; t + step * 0.5f < len; t += step) {
        const Shape dot = Shape::capsule(a + d * t, a + d * std::min(t + step * 0.5f, len), r);
        c.fill(dot.grown(2.f), ink.withAlpha(0.5f));
        c.fill(dot, colour);
    }
}

// An arrow head at `tip` pointing along `deg`.
Shape arrowHead(Vec2 tip, float deg, float size) {
    return Shape::polygon({tip, tip + rotate({-1.f, 0.6f}, deg) * size, tip + rotate({-1.f, -0.6f}, deg) * size});
}

void rewindArc(Canvas& c, Vec2 from, Vec2 to, float lift) {
    // A teal arc arrow from `from` back to `to`, bowed up by `lift`: what the rewind does.
    const Vec2 mid = (from + to) * 0.5f + Vec2{0.f, lift};
    std::vector<Vec2> pts;
    for (int i = 0; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16.f;
        const Vec2 a = from * (1.f - t) + mid * t, b = mid * (1.f - t) + to * t;
        pts.push_back(a * (1.f - t) + b * t);
    }
    const Vec2 last = pts.back(), before = pts[pts.size() - 2];
    const float deg = std::atan2(last.y - before.y, last.x - before.x) * 180.f / kPi;
    pts.pop_back();
    const Shape band = Shape::polyline(pts, 5.f) | arrowHead(last + direction(deg) * 6.f, deg, 18.f);
    c.fill(band.grown(3.f), ink);
    c.fill(band, Paint::linear(from, to, tealLight, teal));
}

void clockBadge(Canvas& c, Vec2 at, float r) {
    c.fill(Shape::circle(at, r + 3.f), ink);
    c.fill(Shape::circle(at, r), Paint::linear(at + Vec2{0.f, r}, at - Vec2{0.f, r}, tealLight, tealDark));
    c.fill(Shape::circle(at, r * 0.78f), cream);
    c.fill(Shape::capsule(at, at + direction(100.f) * r * 0.45f, r * 0.09f), ink);
    c.fill(Shape::capsule(at, at + direction(15.f) * r * 0.62f, r * 0.07f), tealDark);
    c.fill(Shape::circle(at, r * 0.1f), gold);
}

void caption(Canvas& c, std::string_view words) {
    StrokeFont::Style style{30.f, 8.f, 2.f};
    const float w = StrokeFont::width(words, style);
    if (w > 480.f) style = {style.capHeight * 480.f / w, style.weight * 480.f / w, style.tracking * 480.f / w};
    UiStyle::lettering(c, StrokeFont::centred(words, {256.f, 24.f}, style), white, ink, 4.f, 3.f);
}

// A wall panel standing on the floor, `h` tall, its top at `top`; `gems` lit in `gemColour`.
void wallPanel(Canvas& c, Vec2 base, float halfW, float h, Rgba face, Rgba gemColour, bool gems) {
    const Shape front = Shape::rect(base + Vec2{0.f, h * 0.5f}, {halfW, h * 0.5f}, 4.f);
    const Shape topFace = Shape::polygon({base + Vec2{-halfW, h}, base + Vec2{halfW, h}, base + Vec2{halfW + 10.f, h + 10.f},
                                          base + Vec2{-halfW + 10.f, h + 10.f}});
    c.fill((front | topFace).grown(3.f), ink);
    c.fill(front, Paint::linear(base + Vec2{0.f, h}, base, face, face.darker(0.2f)));
    c.fill(topFace, face.lighter(0.35f));
    if (gems)
        for (float dx : {-halfW * 0.45f, halfW * 0.45f}) {
            const Vec2 g = base + Vec2{dx, h * 0.55f};
            c.glow(Shape::circle(g, 7.f), 10.f, gemColour.withAlpha(0.6f));
            outlined(c, Shape::rect(g, {7.f, 7.f}, 2.f).rotated(45.f, g), gemColour, 2.f);
        }
}

// A cage over the floor at `base`: a top rail and `gaps` + 1 bars, `half` wide either side, `h` tall.
void cageBars(Canvas& c, Vec2 base, float half, float h, int gaps) {
    Shape bars = Shape::capsule({base.x - half - 6.f, base.y + h}, {base.x + half + 6.f, base.y + h}, 6.f);
    for (int i = 0; i <= gaps; ++i) {
        const float x = base.x - half + static_cast<float>(i) * half * 2.f / static_cast<float>(gaps);
        bars = bars | Shape::capsule({x, base.y - 6.f}, {x, base.y + h}, 4.f);
    }
    c.fill(bars.grown(3.f), ink);
    c.fill(bars, Paint::linear({0.f, base.y + h}, {0.f, base.y}, kBars.lighter(0.35f), kBars));
}

void howToPlay(Canvas& c) {
    floorStrip(c, 40.f, 472.f);
    // Walk from the start pad; the shadow trails behind, and letting go brings the character
    // back to the shadow, not to the start.
    const Vec2 pad{86.f, 72.f}, shadowAt{196.f, 74.f}, now{318.f, 74.f};
    c.fill(Shape::ellipse(pad, {34.f, 9.f}).grown(3.f), ink.withAlpha(0.35f));
    c.fill(Shape::ellipse(pad, {34.f, 9.f}), Rgba::hex(0x9BE8B8).withAlpha(0.8f));
    dashes(c, pad + Vec2{26.f, 8.f}, now + Vec2{-24.f, 8.f}, 4.f, 22.f, white);
    character(c, shadowAt, 70.f, true, 0.85f);
    character(c, now, 78.f);
    clockBadge(c, (now + shadowAt) * 0.5f + Vec2{0.f, 150.f}, 22.f);
    rewindArc(c, now + Vec2{-26.f, 96.f}, shadowAt + Vec2{10.f, 92.f}, 34.f);
    // The finger lifting off the screen.
    const Frame saved = c.frame();
    c.setFrame({saved.toPixel(Vec2{420.f, 120.f}), 58.f});
    const Shape h = Icons::handPointer().rotated(12.f);
    c.shadow(h.grown(0.06f), {0.02f, -0.07f}, 0.07f, shadow);
    c.fill(h.grown(0.06f), ink);
    c.fill(h, Paint::linear({0.f, 1.f}, {0.f, -1.f}, white, creamShade));
    c.fill(Icons::handCreases().rotated(12.f), ink.withAlpha(0.45f));
    c.setFrame(saved);
    for (float dx : {-16.f, 0.f, 16.f}) {
        const Vec2 a{414.f + dx, 186.f + std::fabs(dx) * -0.3f};
        const Shape m = Shape::capsule(a, a + Vec2{dx * 0.25f, 14.f}, 3.5f);
        c.fill(m.grown(2.f), ink.withAlpha(0.6f));
        c.fill(m, white);
    }
    caption(c, "LET GO TO JUMP BACK TO YOUR SHADOW");
}

void lever(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // The lever: a block with a stick thrown over, its knob glowing.
    const Vec2 base{150.f, 66.f};
    outlined(c, Shape::rect(base + Vec2{0.f, 14.f}, {34.f, 14.f}, 5.f), Paint::linear(base + Vec2{0.f, 28.f}, base, offGrey, offGreyDark));
    const Vec2 pivot = base + Vec2{0.f, 26.f}, knob = pivot + direction(55.f) * 70.f;
    outlined(c, Shape::capsule(pivot, knob, 6.f), slate);
    c.glow(Shape::circle(knob, 14.f), 16.f, gold.withAlpha(0.7f));
    outlined(c, Shape::circle(knob, 14.f), Paint::linear(knob + Vec2{0.f, 14.f}, knob - Vec2{0.f, 14.f}, goldLight, goldDark));
    character(c, {76.f, 70.f}, 70.f);
    // The door it opens, sinking into the floor.
    const Vec2 door{372.f, 60.f};
    // Half sunk: the slot in the floor swallows its foot.
    wallPanel(c, door, 58.f, 52.f, kDoorOpening, gold, false);
    outlined(c, Shape::rect(door + Vec2{0.f, -2.f}, {66.f, 6.f}, 3.f), kFloorLip.darker(0.25f), 2.f);
    for (float dx : {-30.f, 30.f}) {
        const Vec2 tip = door + Vec2{dx, 74.f};
        const Shape a = Shape::capsule(tip + Vec2{0.f, 44.f}, tip + Vec2{0.f, 14.f}, 5.f) | arrowHead(tip, -90.f, 16.f);
        c.fill(a.grown(3.f), ink);
        c.fill(a, goldLight);
    }
    dashes(c, knob + Vec2{20.f, 6.f}, door + Vec2{-74.f, 90.f}, 3.f, 18.f, goldLight);
    caption(c, "WALK INTO A LEVER");
}

void cage(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // The character caught in a cage, and its rewind carrying it out through the bars.
    const Vec2 in{150.f, 72.f}, out{380.f, 72.f};
    character(c, in, 74.f);
    cageBars(c, in, 56.f, 116.f, 5);
    character(c, out, 74.f, true, 0.85f);
    rewindArc(c, in + Vec2{30.f, 92.f}, out + Vec2{-8.f, 98.f}, 46.f);
    caption(c, "REWIND OUT OF A CAGE");
}

void blueSwitch(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // The blue switch under the character's feet, and the door whose gems it lights.
    const Vec2 sw{150.f, 62.f};
    c.glow(Shape::ellipse(sw + Vec2{0.f, 8.f}, {46.f, 14.f}), 22.f, kBlueLight.withAlpha(0.7f));
    outlined(c, Shape::ellipse(sw, {50.f, 16.f}), offGreyDark);
    outlined(c, Shape::ellipse(sw + Vec2{0.f, 8.f}, {40.f, 12.f}), Paint::linear(sw + Vec2{0.f, 20.f}, sw, kBlueLight, kBlue));
    character(c, sw + Vec2{0.f, 12.f}, 70.f);
    const Vec2 door{372.f, 56.f};
    wallPanel(c, door, 62.f, 104.f, kGemDoor, kBlueLight, true);
    dashes(c, sw + Vec2{56.f, 40.f}, door + Vec2{-74.f, 60.f}, 3.f, 18.f, kBlueLight);
    caption(c, "STEP ON BLUE");
}

void mine(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // A mine rolling down its lane, and the character standing clear of it.
    const Vec2 m{330.f, 100.f};
    dashes(c, {70.f, 72.f}, {300.f, 72.f}, 3.f, 18.f, kDanger.lighter(0.3f));
    c.fill(arrowHead({60.f, 72.f}, 180.f, 18.f).grown(3.f), ink);
    c.fill(arrowHead({60.f, 72.f}, 180.f, 18.f), kDanger);
    c.fill(Shape::ellipse({m.x, 70.f}, {34.f, 7.f}), shadow);
    Shape spikes = Shape::circle(m, 26.f);
    for (int i = 0; i < 8; ++i) {
        const Vec2 d = direction(static_cast<float>(i) * 45.f + 22.5f);
        spikes = spikes | Shape::capsule(m + d * 22.f, m + d * 36.f, 5.f);
    }
    // Black with orange spikes, as the stages paint mines.
    Shape tips = Shape::capsule(m + direction(22.5f) * 28.f, m + direction(22.5f) * 36.f, 5.f);
    for (int i = 1; i < 8; ++i) {
        const Vec2 d = direction(static_cast<float>(i) * 45.f + 22.5f);
        tips = tips | Shape::capsule(m + d * 28.f, m + d * 36.f, 5.f);
    }
    c.glow(spikes, 12.f, kMineSpike.withAlpha(0.45f));
    outlined(c, spikes, Paint::linear(m + Vec2{0.f, 36.f}, m - Vec2{0.f, 36.f}, kMine.lighter(0.3f), kMine));
    c.fill(tips, kMineSpike);
    c.fill(Shape::circle(m, 9.f), kMineSpike);
    c.fill(Shape::ellipse(m + Vec2{-9.f, 12.f}, {8.f, 4.f}), white.withAlpha(0.5f));
    for (float dx : {22.f, 40.f, 58.f})
        c.fill(Shape::capsule(m + Vec2{dx + 20.f, -10.f + dx * 0.2f}, m + Vec2{dx + 34.f, -10.f + dx * 0.2f}, 3.f), white.withAlpha(0.8f));
    // Off the lane, at the back of the floor.
    character(c, {150.f, 88.f}, 54.f);
    caption(c, "STAY OUT OF ITS LANE");
}

void cannon(Canvas& c) {
    floorStrip(c, 20.f, 200.f);
    floorStrip(c, 330.f, 492.f);
    // A cannon on the near floor, its arc over the gap to the far one.
    const Vec2 base{110.f, 70.f};
    const Vec2 muzzle = base + direction(45.f) * 70.f;
    outlined(c, Shape::capsule(base + Vec2{0.f, 14.f}, muzzle, 20.f), Paint::linear(muzzle, base, slate.lighter(0.3f), slate));
    outlined(c, Shape::circle(muzzle, 22.f) - Shape::circle(muzzle, 12.f), goldDark);
    outlined(c, Shape::rect(base + Vec2{0.f, 8.f}, {40.f, 12.f}, 5.f), Paint::linear(base + Vec2{0.f, 20.f}, base, goldLight, goldDark));
    std::vector<Vec2> arc;
    for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20.f;
        arc.push_back({muzzle.x + 18.f + t * 270.f, muzzle.y + 14.f + t * 20.f + 260.f * t * (1.f - t) - 60.f * t});
    }
    for (std::size_t i = 0; i + 1 < arc.size(); i += 2) {
        const Shape d = Shape::capsule(arc[i], arc[i + 1], 3.5f);
        c.fill(d.grown(2.f), ink.withAlpha(0.5f));
        c.fill(d, white);
    }
    const Vec2 tip = arc.back(), before = arc[arc.size() - 2];
    const float deg = std::atan2(tip.y - before.y, tip.x - before.x) * 180.f / kPi;
    const Shape head = arrowHead(tip + direction(deg) * 14.f, deg, 16.f);
    c.fill(head.grown(3.f), ink);
    c.fill(head, white);
    character(c, arc[9] + Vec2{0.f, -30.f}, 58.f);
    caption(c, "STEP IN AND FLY");
}

void cageTrap(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // A golem caught in the cage, the character safe beside it.
    const Vec2 g{170.f, 70.f};
    const Shape golem = Shape::rect(g + Vec2{0.f, 50.f}, {44.f, 48.f}, 18.f) | Shape::rect(g + Vec2{0.f, 104.f}, {30.f, 20.f}, 10.f);
    c.fill(Shape::ellipse(g, {50.f, 9.f}), shadow);
    outlined(c, golem, Paint::linear(g + Vec2{0.f, 124.f}, g, kGolem.lighter(0.3f), kGolem));
    for (float side : {-1.f, 1.f}) {
        const Vec2 e = g + Vec2{side * 12.f, 106.f};
        c.fill(Shape::circle(e, 6.f), kDanger);
        c.fill(Shape::capsule(e + Vec2{-side * 10.f, 12.f}, e + Vec2{side * 6.f, 6.f}, 2.5f), ink);
    }
    cageBars(c, g, 66.f, 150.f, 6);
    character(c, {370.f, 72.f}, 72.f);
    // The path the golem took after the character.
    dashes(c, {352.f, 150.f}, {250.f, 150.f}, 3.f, 16.f, goldLight);
    c.fill(arrowHead({244.f, 150.f}, 180.f, 16.f).grown(3.f), ink);
    c.fill(arrowHead({244.f, 150.f}, 180.f, 16.f), goldLight);
    caption(c, "LURE IT INTO A CAGE");
}

// A stone golem standing with its feet at `g`, red eyes on the character.
void golemFigure(Canvas& c, Vec2 g, float scale) {
    const Shape body = Shape::rect(g + Vec2{0.f, 50.f * scale}, Vec2{44.f, 48.f} * scale, 18.f * scale) |
                       Shape::rect(g + Vec2{0.f, 104.f * scale}, Vec2{30.f, 20.f} * scale, 10.f * scale);
    c.fill(Shape::ellipse(g, Vec2{50.f, 9.f} * scale), shadow);
    outlined(c, body, Paint::linear(g + Vec2{0.f, 124.f * scale}, g, kGolem.lighter(0.3f), kGolem));
    for (float side : {-1.f, 1.f}) {
        const Vec2 e = g + Vec2{side * 12.f, 106.f} * scale;
        c.fill(Shape::circle(e, 6.f * scale), kDanger);
        c.fill(Shape::capsule(e + Vec2{-side * 10.f, 12.f} * scale, e + Vec2{side * 6.f, 6.f} * scale, 2.5f * scale), ink);
    }
}

void golem(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // A golem coming at the character, and the wall between them that keeps it off.
    golemFigure(c, {120.f, 70.f}, 0.95f);
    dashes(c, {176.f, 120.f}, {236.f, 120.f}, 3.f, 16.f, kDanger.lighter(0.3f));
    c.fill(arrowHead({244.f, 120.f}, 0.f, 16.f).grown(3.f), ink);
    c.fill(arrowHead({244.f, 120.f}, 0.f, 16.f), kDanger);
    wallPanel(c, {300.f, 60.f}, 18.f, 96.f, Rgba::hex(0x7B84E6), kBlueLight, false);
    character(c, {392.f, 72.f}, 74.f);
    caption(c, "KEEP A WALL BETWEEN YOU");
}

void monster(Canvas& c) {
    floorStrip(c, 30.f, 482.f);
    // A horned green monster on its beat, and the character slipping past behind it.
    const Vec2 m{170.f, 70.f};
    const Vec2 centre = m + Vec2{0.f, 52.f};
    c.fill(Shape::ellipse(m, {56.f, 10.f}), shadow);
    const Shape horns = Shape::polygon({centre + Vec2{-34.f, 34.f}, centre + Vec2{-20.f, 44.f}, centre + Vec2{-40.f, 78.f}}) |
                        Shape::polygon({centre + Vec2{34.f, 34.f}, centre + Vec2{20.f, 44.f}, centre + Vec2{40.f, 78.f}});
    outlined(c, horns, Rgba::hex(0xFAEED0));
    const Shape blob = Shape::ellipse(centre, {58.f, 50.f});
    outlined(c, blob, Paint::linear(centre + Vec2{0.f, 50.f}, centre - Vec2{0.f, 50.f}, kMonster.lighter(0.25f), kMonster));
    for (float side : {-1.f, 1.f}) {
        const Vec2 e = centre + Vec2{side * 20.f, 12.f};
        c.fill(Shape::ellipse(e, {12.f, 14.f}).grown(2.f), ink);
        c.fill(Shape::ellipse(e, {12.f, 14.f}), white);
        c.fill(Shape::circle(e + Vec2{side * 3.f, -2.f}, 5.f), ink);
    }
    // Its beat, back and forth.
    for (float dir : {-1.f, 1.f}) {
        const Vec2 tip{170.f + dir * 112.f, 84.f};
        dashes(c, {170.f + dir * 64.f, 84.f}, tip - Vec2{dir * 8.f, 0.f}, 3.f, 14.f, kMonster.lighter(0.4f));
        c.fill(arrowHead(tip, dir > 0.f ? 0.f : 180.f, 14.f).grown(3.f), ink);
        c.fill(arrowHead(tip, dir > 0.f ? 0.f : 180.f, 14.f), kMonster);
    }
    character(c, {392.f, 74.f}, 74.f);
    caption(c, "ONE TOUCH AND YOU ARE OUT");
}

}  // namespace

void addCards(std::vector<Picture>& out) {
    out.push_back(card("card_play", howToPlay));
    out.push_back(card("card_lever", lever));
    out.push_back(card("card_cage", cage));
    out.push_back(card("card_blue_switch", blueSwitch));
    out.push_back(card("card_mine", mine));
    out.push_back(card("card_cannon", cannon));
    out.push_back(card("card_cage_trap", cageTrap));
    out.push_back(card("card_golem", golem));
    out.push_back(card("card_monster", monster));
}

}  // namespace art::recipes
