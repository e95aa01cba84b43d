// What reaches the screen: lighting, emission, outlines, per-renderer colours, sky, sprites,
// particles and trails, read back from a real GL context.
#include "RenderTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Assets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace rendertest {
namespace {

// The fixture adds nothing to GLTest except a name, which makes these tests a googletest suite of
// their own: the window opens before the first of them and closes after the last.
class PixelTest : public GLTest {};

// Sample positions below are worked out from this size, so it has to match the drawable size of
// the window that GLTest opens with default dimensions. Pixel (kW / 2, kH / 2) then shows the
// point a camera looks at, and rows count upward from the bottom.
const int kW = 540, kH = 960;

TEST_F(PixelTest, EmissiveColourShowsOnAnUnlitBlackSurface) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    Material m(Shader::Find("Stylized"));
    m.SetColor("_Color", Color(0, 0, 0, 1));
    m.SetColor("_EmissionColor", Color(0.1f, 0.9f, 0.2f, 0));
    AddMesh("Cube", {0, 0, 0}, &m);
    Draw();
    // No light and a black albedo: what shows is the emission alone.
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0.1f, 0.9f, 0.2f, 1.f)));
    // A corner pixel lies outside the cube, so it shows that the background stays black and the
    // emission is not spread over the whole frame.
    EXPECT_TRUE(Near(Pixel(5, 5), Color(0, 0, 0, 1)));

    // Emission above 1 keeps its hue: (6, 0.4, 0.4) shows as a saturated red, not pink-white.
    m.SetColor("_EmissionColor", Color(6.f, 0.4f, 0.4f, 0));
    // The renderer refers to m itself, so a change to the material needs only another Draw to
    // appear.
    Draw();
    // The expected colour is the emission divided by its largest channel: 6 / 6 = 1 and 0.4 / 6 =
    // 0.067. Clamping each channel on its own would leave (1, 0.4, 0.4), far outside the 0.04
    // tolerance.
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1.f, 0.4f / 6.f, 0.4f / 6.f, 1.f)));
}

// The distance fog of the render settings, in each mode, on white faces some 5 units from the
// eye (the cubes' near faces), and none once it is off again: the world's programs are built for the
// mode in use, so each change must rebuild them before the frame draws.
TEST_F(PixelTest, DistanceFogFollowsTheModeInUse) {
    AddCamera({0, 0, -5.5f}, {0, 0, 0});
    Material lit(Shader::Find("Stylized")), unlit(Shader::Find("Unlit"));
    lit.SetColor("_Color", Color(0, 0, 0, 1));
    lit.SetColor("_EmissionColor", Color(1, 1, 1, 0));  // white whatever the light
    MeshRenderer& left = AddMesh("Cube", {-0.6f, 0, 0}, &lit);
    MeshRenderer& right = AddMesh("Cube", {0.6f, 0, 0}, &unlit);
    RenderSettings& rs = RenderSettings::Of(*world_);
    rs.fogColor = Color(0, 0, 0, 1);
    rs.fogDensity = 0.1f;
    rs.fogStartDistance = 1.f;
    rs.fogEndDistance = 11.f;
    struct Case {
        const char* name;
        bool on;
        FogMode mode;
        float visible;  // of the white at a face's centre
    };
    const float d = std::sqrt(0.6f * 0.6f + 5.f * 5.f);  // eye to a near face's centre
    const Case cases[] = {
        {"off", false, FogMode::Linear, 1.f},
        {"linear", true, FogMode::Linear, (11.f - d) / (11.f - 1.f)},
        {"exponential", true, FogMode::Exponential, std::exp(-0.1f * d)},
        {"exponential squared", true, FogMode::ExponentialSquared, std::exp(-(0.1f * d) * (0.1f * d))},
        {"off again", false, FogMode::ExponentialSquared, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rs.fog = c.on;
        rs.fogMode = c.mode;
        Draw();
        for (MeshRenderer* r : {&left, &right}) {
            const Vec3 at = Camera::main()->WorldToScreenPoint(r->transform().position() + Vec3(0, 0, -0.5f));
            const Color px = Pixel(int(at.x), int(at.y));
            EXPECT_NEAR(px.r, c.visible, 0.03f) << (r == &left ? "lit" : "unlit");
        }
    }
}

// A picture read from a file is kept by the GL texture alone once uploaded: what it shows, and
// what its pixels read back as, are still the file's; a picture changed after loading keeps its
// own pixels; one whose file has gone reads back cleared, at its size, without a crash.
TEST_F(PixelTest, APictureFromAFileLivesOnInItsGLTextureOnceUploaded) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stepback-picture-" + std::to_string(::getpid()) + ".png");
    const std::vector<std::uint8_t> orange = [] {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 8 * 8; ++i) px.insert(px.end(), {230, 128, 26, 255});
        return px;
    }();
    ASSERT_NE(stbi_write_png(file.string().c_str(), 8, 8, 4, orange.data(), 8 * 4), 0);
    Texture picture;
    std::string error;
    ASSERT_TRUE(Texture::LoadPNG(file.string(), picture, error)) << error;
    ASSERT_TRUE(picture.canReloadPixels());

    AddCamera({0, 0, -5}, {0, 0, 0});
    Material m(Shader::Find("Unlit"));
    m.SetTexture("_MainTex", &picture);
    AddMesh("Cube", {0, 0, 0}, &m);
    const Color shown(230 / 255.f, 128 / 255.f, 26 / 255.f, 1.f);
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), shown));
    EXPECT_FALSE(picture.holdsPixels());
    EXPECT_TRUE(Near(picture.GetPixel(3, 4), shown));  // decoded again from the file
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), shown));

    // Changed after loading: no longer the file's picture, so its pixels stay with it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, Color(0.f, 0.f, 1.f, 1.f));
    picture.MarkDirty();
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0.f, 0.f, 1.f, 1.f)));
    EXPECT_TRUE(picture.holdsPixels());
    EXPECT_FALSE(picture.canReloadPixels());

    // Released, then its file removed: reading it back gives a cleared picture of its size.
    Texture gone;
    ASSERT_TRUE(Texture::LoadPNG(file.string(), gone, error)) << error;
    m.SetTexture("_MainTex", &gone);
    Draw();
    ASSERT_FALSE(gone.holdsPixels());
    std::filesystem::remove(file);
    EXPECT_TRUE(Near(gone.GetPixel(7, 7), Color(0.f, 0.f, 0.f, 0.f)));
    EXPECT_EQ(gone.width(), 8);
    EXPECT_EQ(gone.height(), 8);
}

// A process that draws nothing (the solver) keeps no decoded pictures: a PNG read then holds no
// pixels but keeps its size, and reading a pixel decodes the file again.
TEST(PictureWithoutPixels, KeepsItsSizeAndReadsItsFileWhenAsked) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stepback-nopixels-" + std::to_string(::getpid()) + ".png");
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) px.insert(px.end(), {std::uint8_t(40 * x), std::uint8_t(60 * y), 200, 255});
    ASSERT_NE(stbi_write_png(file.string().c_str(), 6, 4, 4, px.data(), 6 * 4), 0);
    Texture picture;
    std::string error;
    Texture::SetKeepFilePixels(false);
    const bool loaded = Texture::LoadPNG(file.string(), picture, error);
    Texture::SetKeepFilePixels(true);
    ASSERT_TRUE(loaded) << error;
    EXPECT_FALSE(picture.holdsPixels());
    EXPECT_EQ(picture.width(), 6);
    EXPECT_EQ(picture.height(), 4);
    // Rows run bottom to top: file row 0 is y 3.
    EXPECT_TRUE(Near(picture.GetPixel(5, 3), Color(200 / 255.f, 0.f, 200 / 255.f, 1.f)));
    EXPECT_TRUE(Near(picture.GetPixel(1, 0), Color(40 / 255.f, 180 / 255.f, 200 / 255.f, 1.f)));
    EXPECT_TRUE(picture.holdsPixels());
    std::filesystem::remove(file);
}

// A picture from a file is decoded only when read or drawn, and a scene's first frame frees the
// pixels of the pictures it did not draw (read by code before): the stored picture that was
// drawn shows, the one that was not holds no pixels after the frame, and it still shows the
// file's colours, and reads back as them, when it is drawn later.
TEST_F(PixelTest, PicturesTheFirstFrameDidNotDrawGiveUpTheirPixels) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stepback-undrawn-" + std::to_string(::getpid()) + ".png");
    std::vector<std::uint8_t> green;
    for (int i = 0; i < 4 * 4; ++i) green.insert(green.end(), {20, 200, 60, 255});
    ASSERT_NE(stbi_write_png(file.string().c_str(), 4, 4, 4, green.data(), 4 * 4), 0);
    Assets& assets = Assets::Of(*world_);
    Texture* pictures[2] = {};
    for (const char* name : {"drawn", "undrawn"}) {
        Texture t;
        std::string error;
        ASSERT_TRUE(Texture::LoadPNG(file.string(), t, error)) << error;
        pictures[name[0] == 'u'] = assets.AddTexture(std::string("test-") + name, std::move(t));
    }
    Texture* const undrawn = pictures[1];
    // Loading reads the file's header alone; a read decodes the pixels.
    EXPECT_FALSE(undrawn->holdsPixels());
    EXPECT_EQ(undrawn->width(), 4);
    EXPECT_TRUE(Near(undrawn->GetPixel(0, 0), Color(20 / 255.f, 200 / 255.f, 60 / 255.f, 1.f)));
    // A picture made in code has nothing to decode it again from: it keeps its pixels.
    Texture* made = assets.AddTexture("test-made", Texture(2, 2, Color(1.f, 0.f, 0.f, 1.f)));
    AddCamera({0, 0, -5}, {0, 0, 0});
    Material m(Shader::Find("Unlit"));
    m.SetTexture("_MainTex", pictures[0]);
    AddMesh("Cube", {0, 0, 0}, &m);
    const Color shown(20 / 255.f, 200 / 255.f, 60 / 255.f, 1.f);
    ASSERT_TRUE(undrawn->holdsPixels());
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), shown));
    EXPECT_FALSE(undrawn->holdsPixels());
    EXPECT_TRUE(made->holdsPixels());
    m.SetTexture("_MainTex", undrawn);
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), shown));
    EXPECT_TRUE(Near(undrawn->GetPixel(1, 2), shown));
    std::filesystem::remove(file);
}

// A PNG whose header claims a side beyond what the game draws is refused at load, before any
// memory is set aside for its pixels.
TEST_F(PixelTest, APictureOfAnAbsurdSizeIsRefusedAtLoad) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stepback-huge-" + std::to_string(::getpid()) + ".png");
    {
        // Signature and an IHDR chunk of 10000 x 10000, 8-bit RGBA (400 MB decoded); no pixel data follows.
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                        0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10, 8, 6, 0, 0, 0, 0, 0, 0, 0};
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(header, 1, sizeof header, f);
        std::fclose(f);
    }
    Texture t;
    std::string error;
    EXPECT_FALSE(Texture::LoadPNG(file.string(), t, error));
    EXPECT_NE(error.find("10000x10000"), std::string::npos) << error;
    EXPECT_EQ(t.width(), 0);
    std::filesystem::remove(file);
}

TEST_F(PixelTest, LightFacingSideIsBrighterThanTheShadowedSide) {
    AddCamera({0, 0, -6}, {0, 0, 0});
    // Light travels toward +X: the cube's -X face is lit, its +X face in shadow.
    AddSun({0, 90, 0}, 1.f);
    Material m;
    m.SetColor("_Color", Color(0.8f, 0.8f, 0.8f, 1));
    GameObject& o = AddMesh("Cube", {0, 0, 0}, &m, Vec3(2.f)).gameObject();
    // The turn puts a vertical cube edge in the middle of the screen. The left face then points
    // toward -X and the camera, the right face toward +X and the camera, so one meets the light
    // and the other looks away from it.
    o.transform().SetEulerAngles({0, 45, 0});  // both side faces in view
    Draw();
    // Sixty pixels to each side stays on the cube: its side corners are about 1.41 units out at
    // distance 6, which is roughly 196 pixels from the centre.
    Color left = Pixel(kW / 2 - 60, kH / 2), right = Pixel(kW / 2 + 60, kH / 2);
    // The margin of 0.15 asks for a clear difference in shading; rounding in an 8-bit frame could
    // not produce it.
    EXPECT_GT(left.r, right.r + 0.15f);
}

TEST_F(PixelTest, OutlinePassDrawsARingAroundTheSilhouetteOnlyWhenItHasAWidth) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    Material m(Shader::Find("Unlit"));  // no outline pass for this shader
    Material lit;
    lit.SetColor("_Color", Color(0, 0, 0, 1));
    lit.SetColor("_EmissionColor", Color(0, 0, 1, 0));
    lit.SetColor("_OutlineColor", Color(1, 0, 0, 1));
    MeshRenderer& r = AddMesh("Sphere", {0, 0, 0}, &lit);
    // The sphere's edge on screen: radius 0.5 at distance 5 with a 60 degree view.
    float edge = 0.5f / (5.f * std::tan(30.f * kDeg2Rad)) * (kH / 2.f);
    // Here edge is 0.5 / 2.887 * 480, about 83 pixels, so the sample sits at x = 270 + 83 + 3 =
    // 356. Three pixels clear the body's own edge and still fall inside an outline 8 wide.
    int justOutside = kW / 2 + int(edge) + 3;
    Draw();
    // An outline colour is already set at this point, so a black pixel shows that the colour alone
    // draws no ring.
    EXPECT_TRUE(Near(Pixel(justOutside, kH / 2), Color(0, 0, 0, 1)));
    lit.SetFloat("_OutlineWidth", 8.f);
    Draw();
    EXPECT_TRUE(Near(Pixel(justOutside, kH / 2), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0, 0, 1, 1)));  // the body stays in front
    // The material keeps its width of 8, so the ring can only vanish because of the switch on this
    // renderer.
    r.outline = false;
    Draw();
    EXPECT_TRUE(Near(Pixel(justOutside, kH / 2), Color(0, 0, 0, 1)));
    (void)m;
}

TEST_F(PixelTest, RecolouringOneRendererLeavesTheOtherAndTheAssetAlone) {
    AddCamera({0, 0, -6}, {0, 0, 0});
    Material shared(Shader::Find("Unlit"));
    shared.SetColor("_Color", Color(1, 1, 1, 1));
    MeshRenderer& a = AddMesh("Cube", {-1.2f, 0, 0}, &shared);
    MeshRenderer& b = AddMesh("Cube", {1.2f, 0, 0}, &shared);
    // Calling material() gives this renderer a copy of its own to change, while b goes on drawing
    // the shared asset. The checks on shared below depend on that split.
    a.material()->SetColor("_Color", Color(1, 0, 0, 1));
    Draw();
    // Camera looks along +Z, so world -X is on the left of the screen.
    int dx = int(1.2f / (6.f * std::tan(30.f * kDeg2Rad)) * (kH / 2.f));
    // With dx = 1.2 / 3.464 * 480, cut to 166, the samples are x = 104 and x = 436, one on each
    // cube.
    EXPECT_TRUE(Near(Pixel(kW / 2 - dx, kH / 2), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(kW / 2 + dx, kH / 2), Color(1, 1, 1, 1)));
    EXPECT_EQ(shared.GetColor("_Color"), Color(1, 1, 1, 1));
    // Changing the asset now reaches the renderer that still draws it, not the one with a copy.
    shared.SetColor("_Color", Color(0, 1, 0, 1));
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2 - dx, kH / 2), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(kW / 2 + dx, kH / 2), Color(0, 1, 0, 1)));
    (void)b;
}

TEST_F(PixelTest, SkyboxSwitchChangesTheBackground) {
    Camera& cam = AddCamera({0, 0, 0}, {0, 0, 1}, Color(0.2f, 0.2f, 0.2f, 1));
    cam.clearFlags = CameraClearFlags::Skybox;
    Material red(Shader::Find("Sky")), blue(Shader::Find("Sky"));
    // All three bands get the same colour, so the centre pixel tells which sky is in use without
    // depending on how the gradient is blended.
    for (const char* p : {"_TopColor", "_HorizonColor", "_BottomColor"}) {
        red.SetColor(p, Color(1, 0, 0, 1));
        blue.SetColor(p, Color(0, 0, 1, 1));
    }
    Draw();  // no sky material: the camera's colour
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0.2f, 0.2f, 0.2f, 1)));
    // The settings hold a pointer to the material, and each Draw uses whichever one is set at that
    // moment. Swapping red for blue therefore needs no other call.
    RenderSettings::Of(*world_).skybox = &red;
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1, 0, 0, 1)));
    RenderSettings::Of(*world_).skybox = &blue;
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0, 0, 1, 1)));
    // A solid-colour camera ignores the sky.
    cam.clearFlags = CameraClearFlags::SolidColor;
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0.2f, 0.2f, 0.2f, 1)));
}

TEST_F(PixelTest, SkyGradientRunsFromBottomToTop) {
    // The camera looks level along +Z, which puts the horizon on the middle row of the screen.
    Camera& cam = AddCamera({0, 0, 0}, {0, 0, 1});
    cam.clearFlags = CameraClearFlags::Skybox;
    Material sky(Shader::Find("Sky"));
    sky.SetColor("_TopColor", Color(0, 0, 1, 1));
    sky.SetColor("_HorizonColor", Color(1, 1, 1, 1));
    sky.SetColor("_BottomColor", Color(0, 1, 0, 1));
    sky.SetFloat("_Exponent", 1.f);
    RenderSettings::Of(*world_).skybox = &sky;
    Draw();
    // Row kH - 2 is near the top and row 1 near the bottom. A 60 degree view reaches only 30
    // degrees above or below the horizon, so the ends are tested by which channel is stronger and
    // not against the pure end colours.
    Color top = Pixel(kW / 2, kH - 2), mid = Pixel(kW / 2, kH / 2), bottom = Pixel(kW / 2, 1);
    EXPECT_GT(top.b, top.g);
    EXPECT_GT(bottom.g, bottom.b);
    // The centre of row 480 is half a pixel above the horizon, so a trace of the top colour may be
    // mixed in; the tolerance here is 0.05 instead of the default 0.04.
    EXPECT_TRUE(Near(mid, Color(1, 1, 1, 1), 0.05f));
}

TEST_F(PixelTest, GeometryHidesTheSky) {
    Camera& cam = AddCamera({0, 0, -5}, {0, 0, 0});
    cam.clearFlags = CameraClearFlags::Skybox;
    Material sky(Shader::Find("Sky"));
    for (const char* p : {"_TopColor", "_HorizonColor", "_BottomColor"}) sky.SetColor(p, Color(0, 0, 1, 1));
    RenderSettings::Of(*world_).skybox = &sky;
    Material m(Shader::Find("Unlit"));
    m.SetColor("_Color", Color(1, 1, 0, 1));
    AddMesh("Cube", {0, 0, 0}, &m);
    Draw();
    // The two samples belong together: the centre shows that the sky does not paint over the cube,
    // the corner that it still fills what the cube leaves free.
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(1, 1, 0, 1)));
    EXPECT_TRUE(Near(Pixel(5, 5), Color(0, 0, 1, 1)));
}

TEST_F(PixelTest, WorldToScreenPointFindsWhereAnObjectIsDrawn) {
    Camera& cam = AddCamera({2, 3, -8}, {0, 0, 0});
    Material m(Shader::Find("Unlit"));
    m.SetColor("_Color", Color(1, 0, 1, 1));
    Vec3 where(1.5f, -1.f, 2.f);
    AddMesh("Cube", where, &m, Vec3(0.3f));
    Draw();
    // The result is in the same bottom-left pixels that Pixel takes, and a positive z means the
    // point is in front of the camera. The off-axis camera and object would expose a swapped or
    // mirrored axis that a centred scene hides.
    Vec3 s = cam.WorldToScreenPoint(where);
    EXPECT_GT(s.z, 0.f);
    EXPECT_TRUE(Near(Pixel(int(s.x), int(s.y)), Color(1, 0, 1, 1)));
    // At a depth of about 10.6 units one unit covers some 78 pixels, so the 0.3 cube is about 24
    // pixels wide and a step of 60 lands well clear of it.
    EXPECT_TRUE(Near(Pixel(int(s.x) + 60, int(s.y)), Color(0, 0, 0, 1)));
}

TEST_F(PixelTest, SpriteRendererDrawsItsPictureTintedAndFlipped) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    Texture tex(2, 1);
    tex.SetPixel(0, 0, Color(1, 0, 0, 1));  // left half red
    tex.SetPixel(1, 0, Color(0, 0, 1, 1));  // right half blue
    // Without linear filtering each half stays one flat colour, with no red and blue mix around
    // the middle.
    tex.filterLinear = false;
    Sprite sprite;
    sprite.texture = &tex;
    sprite.pixelsPerUnit = 1.f;  // 2 x 1 units
    GameObject& o = world_->scene().CreateObject("Sprite");
    SpriteRenderer* sr = o.AddComponent<SpriteRenderer>();
    sr->sprite = &sprite;
    // Half a unit is the middle of each one-unit half: 0.5 / 2.887 * 480 gives 83 pixels either
    // side of the centre.
    int dx = int(0.5f / (5.f * std::tan(30.f * kDeg2Rad)) * (kH / 2.f));
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2 - dx, kH / 2), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(kW / 2 + dx, kH / 2), Color(0, 0, 1, 1)));
    sr->flipX = true;
    sr->color = Color(1, 1, 1, 0.5f);
    Draw();
    // The flip swaps the halves, and the alpha of 0.5 blends each with the black background: 0.5 *
    // 1 + 0.5 * 0 = 0.5. The frame's own alpha is still expected to be 1.
    EXPECT_TRUE(Near(Pixel(kW / 2 - dx, kH / 2), Color(0, 0, 0.5f, 1)));
    EXPECT_TRUE(Near(Pixel(kW / 2 + dx, kH / 2), Color(0.5f, 0, 0, 1)));
}

TEST_F(PixelTest, ParticlesAndTrailsShowWhereTheySimulate) {
    AddCamera({0, 0, -10}, {0, 0, 0});
    Material add(Shader::Find("Particles/Additive"));
    add.SetColor("_Color", Color(1, 1, 1, 1));
    GameObject& fx = world_->scene().CreateObject("Burst");
    fx.transform().SetPosition({-2, 0, 0});
    auto* ps = fx.AddComponent<ParticleSystem>();
    ps->SetSharedMaterial(&add);
    ps->playOnAwake = false;
    // Zero speed and a point shape keep the particles at the object's position, and with no steady
    // rate the burst is the only source. That makes the place to sample known in advance.
    ps->startSpeed = 0.f;
    ps->startSize = 1.f;
    ps->startColor = Color(0, 1, 0, 1);
    ps->rateOverTime = 0.f;
    ps->shape = ParticleShape::Point;
    ps->bursts = {{0.f, 5, 1, 0.f}};
    ps->Play();

    Material trailMat(Shader::Find("Unlit/Transparent"));
    GameObject& mover = world_->scene().CreateObject("Mover");
    mover.transform().SetPosition({1, -2, 0});
    auto* trail = mover.AddComponent<TrailRenderer>();
    trail->SetSharedMaterial(&trailMat);
    trail->startWidth = trail->endWidth = 0.5f;
    trail->startColor = trail->endColor = Color(1, 0, 0, 1);
    // Five ticks of 1/60 s take less than a tenth of a second, so with 10 s to live no part of the
    // trail expires before it is sampled.
    trail->time = 10.f;
    for (int i = 0; i <= 4; ++i) {
        // The mover has to change place between ticks, because the trail grows from where it is on
        // each one: y runs through -2, -1, 0, 1 and 2.
        mover.transform().SetPosition({1.f, -2.f + float(i), 0.f});
        Draw();
    }
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Vec3 p = cam->WorldToScreenPoint({-2, 0, 0});
    Color c = Pixel(int(p.x), int(p.y));
    EXPECT_GT(c.g, 0.5f);
    EXPECT_LT(c.r, 0.1f);
    // The height -0.5 lies between the stops at -1 and 0, so red here shows that the stops are
    // joined and not just marked.
    Vec3 t = cam->WorldToScreenPoint({1, -0.5f, 0});  // along the path the mover took
    EXPECT_TRUE(Near(Pixel(int(t.x), int(t.y)), Color(1, 0, 0, 1)));
    trail->Clear();
    // Clear removes what is already recorded, and switching emission off keeps the next Draw from
    // adding to the trail again.
    trail->emitting = false;
    Draw();
    EXPECT_TRUE(Near(Pixel(int(t.x), int(t.y)), Color(0, 0, 0, 1)));
}

TEST_F(PixelTest, RendererWithoutAMaterialDrawsTheDefaultAndDisabledOnesDrawNothing) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    AddSun({0, 0, 0});
    // With nullptr AddMesh assigns no material at all, which is the case under test. The sun at
    // zero rotation shines along +Z, onto the face the camera sees.
    MeshRenderer& r = AddMesh("Cube", {0, 0, 0}, nullptr);
    Draw();
    EXPECT_GT(Pixel(kW / 2, kH / 2).r, 0.5f);
    r.SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0, 0, 0, 1)));
    // The component is enabled again first, so the second black frame can only come from the
    // inactive object.
    r.SetEnabled(true);
    r.gameObject().SetActive(false);
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0, 0, 0, 1)));
}

}  // namespace
}  // namespace rendertest
