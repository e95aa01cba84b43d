// Buttons, the settings switches and the panel backgrounds.
#include "art/Icons.h"
#include "art/Palette.h"
#include "art/Recipes.h"
#include "art/StrokeFont.h"
#include "art/UiStyle.h"

namespace art::recipes {

namespace {

using namespace palette;

constexpr Rgba kOffIcon = Rgba::hex(0x7A7369);
constexpr Rgba kCreamLip = Rgba::hex(0xD8C4A0);

// Icons sit a little above the disc's centre, where its face is.
Shape onFace(const Shape& icon, float size = 0.56f) { return icon.scaled(size).moved({0.f, 0.05f}); }

// The frame must be set first, since both the disc and the icon are given in -1..1 units. The icon
// goes on last, over the disc's face.
void switchOn(Canvas& c, const Shape& icon) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    UiStyle::discButton(c, tealLight.mix(teal, 0.35f), teal, tealDark);
    UiStyle::icon(c, onFace(icon, 0.62f), white, 0.03f);
}

void switchOff(Canvas& c, const Shape& icon, bool slashed) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    UiStyle::discButton(c, offGrey.lighter(0.35f), offGrey, offGreyDark);
    Shape s = onFace(icon, 0.62f);
    // The gap is cut before the bar is put in, otherwise it would remove the bar too. The gap is
    // 0.08 wider than the bar on each side, so a clear strip of about 0.05 is left after scaling
    // by 0.62. Both need the icon's own scale to line up with it.
    if (slashed) s = (s - onFace(Icons::slashGap(), 0.62f)) | onFace(Icons::slash(), 0.62f);
    UiStyle::icon(c, s, kOffIcon, 0.02f);
}

void creamButton(Canvas& c, const Shape& icon, Rgba colour, float size) {
    c.setFrame(Frame::unit(c.width(), c.height()));
    UiStyle::discButton(c, cream, creamShade, kCreamLip);
    UiStyle::icon(c, onFace(icon, size), colour, 0.03f);
}

// Makes a square picture; callers that need a lower button change the height on the result. `draw`
// is kept for later, so it sees the final size through the canvas.
Picture icon(std::string name, int size, std::function<void(Canvas&)> draw) {
    Picture p;
    p.name = std::move(name);
    p.width = p.height = size;
    p.kind = "icon";
    p.draw = std::move(draw);
    return p;
}

// The border is the same on all four sides and must be under half the size to leave a middle: 192
// with 72 leaves 48 px.
Picture panel(std::string name, int size, int border, std::function<void(Canvas&)> draw) {
    Picture p;
    p.name = std::move(name);
    p.width = p.height = size;
    p.kind = "panel";
    p.border = {border, border, border, border};
    p.draw = std::move(draw);
    return p;
}

}  // namespace

void addInterface(std::vector<Picture>& out) {
    constexpr int kSwitch = 192;
    out.push_back(icon("ui_vibrate_off", kSwitch, [](Canvas& c) { switchOff(c, Icons::phone(), true); }));
    out.push_back(icon("ui_vibrate_on", kSwitch, [](Canvas& c) { switchOn(c, Icons::phone() | Icons::vibration()); }));
    out.push_back(icon("ui_music_off", kSwitch, [](Canvas& c) { switchOff(c, Icons::musicNote(), true); }));
    out.push_back(icon("ui_music_on", kSwitch, [](Canvas& c) { switchOn(c, Icons::musicNote()); }));
    // No slash here, because the cross beside the speaker already marks it as off.
    out.push_back(icon("ui_sound_off", kSwitch, [](Canvas& c) { switchOff(c, Icons::speaker() | Icons::muteCross(), false); }));
    out.push_back(icon("ui_sound_on", kSwitch, [](Canvas& c) { switchOn(c, Icons::speaker() | Icons::speakerWaves()); }));

    out.push_back(icon("ui_settings", 160, [](Canvas& c) { creamButton(c, Icons::gear(), slate, 0.64f); }));
    out.push_back(icon("ui_retry", 160, [](Canvas& c) { creamButton(c, Icons::retryArrow(), tealDark, 0.76f); }));
    out.push_back(icon("ui_close", 128, [](Canvas& c) {
        c.setFrame(Frame::unit(c.width(), c.height()));
        UiStyle::discButton(c, coral.lighter(0.2f), coral, coralDark);
        UiStyle::icon(c, onFace(Icons::cross(), 0.62f), white, 0.03f);
    }));

    Picture skip = icon("ui_skip", 256, [](Canvas& c) {
        // This picture uses two frames. The pill and the word are placed in pixels from the
        // bottom-left corner, then the arrows get a unit frame of their own.
        c.setFrame(Frame::pixelsUp(c.height()));
        const Vec2 centre{128.f, 62.f};
        UiStyle::pillButton(c, centre, {116.f, 46.f}, goldLight, gold, goldDark);
        StrokeFont::Style style{40.f, 10.f, 5.f};
        const Shape word = StrokeFont::text("SKIP", {36.f, 46.f}, style);
        UiStyle::icon(c, word, white, 2.5f);
        // A frame's origin counts down from the top, so height - 67 puts the arrows 67 px above
        // the bottom, and 62 px right of the middle. At 36 px per unit their 0.07 outline is about
        // 2.5 px, matching the word's.
        c.setFrame({{c.width() * 0.5f + 62.f, c.height() - 67.f}, 36.f});
        UiStyle::icon(c, Icons::skipForward(), white, 0.07f);
    });
    // Set before the picture is copied into `out`; a later change to `skip` wouldn't reach that
    // copy.
    skip.height = 128;
    out.push_back(skip);

    Picture ok = icon("ui_ok", 256, [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        UiStyle::pillButton(c, {128.f, 54.f}, {112.f, 42.f}, tealLight.mix(teal, 0.35f), teal, tealDark);
        StrokeFont::Style style{42.f, 12.f, 4.f};
        // The word is centred at 60, 6 px above the pill's middle, as its face sits higher than
        // its lip.
        UiStyle::icon(c, StrokeFont::centred("OK", {128.f, 60.f}, style), white, 2.5f);
    });
    ok.height = 112;
    out.push_back(ok);

    out.push_back(panel("ui_panel", 192, 72, [](Canvas& c) {
        UiStyle::panel(c, 14.f, 40.f, cream, creamShade.lighter(0.3f), goldLight.mix(creamShade, 0.4f), 7.f);
    }));
    // Behind the interface's numbers: a dark, see-through rounded plate that keeps white digits
    // readable on bright floors and skies alike.
    out.push_back(panel("ui_number_backing", 128, 56, [](Canvas& c) {
        c.setFrame(Frame::pixelsUp(c.height()));
        // The plate leaves a 4 px margin, and its corners end 4 + 48 = 52 px in, within the 56 px
        // border.
        c.fill(Shape::rect({64.f, 64.f}, {60.f, 60.f}, 48.f), plumDark.withAlpha(0.5f));
    }));
    // Shares its size, border and measurements with panel_chapter below; the two differ in colour
    // alone.
    out.push_back(panel("panel_fail", 256, 96, [](Canvas& c) {
        UiStyle::panel(c, 18.f, 52.f, plum.lighter(0.08f), plumDark, coral, 9.f);
    }));
    out.push_back(panel("panel_chapter", 256, 96, [](Canvas& c) {
        UiStyle::panel(c, 18.f, 52.f, cream, creamShade, gold, 9.f);
    }));
}

}  // namespace art::recipes
