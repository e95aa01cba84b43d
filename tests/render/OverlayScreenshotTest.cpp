// The screen overlay (interface quads) and PNG screenshots of the final frame.
#include "RenderTestSupport.h"

#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"

namespace rendertest {
namespace {

const int kW = 540, kH = 960;

// An overlay source filled by hand. Its quads are copied out on each collection and stay in the
// list, so a second Draw shows them again without refilling.
class Quads : public OverlaySource {
public:
    std::vector<Quad2D> quads;
    int order = 0;
    // Appends to the list and leaves in place whatever is already in it.
    void CollectOverlay(std::vector<Quad2D>& out) override { out.insert(out.end(), quads.begin(), quads.end()); }
    int overlayOrder() const override { return order; }
};

// Corners go round from min: bottom left, bottom right, top right, top left, in pixels with the
// origin at the bottom left. The texture is held by pointer, so it must outlive the draws that use
// the quad.
Quad2D Rect(Vec2 min, Vec2 max, Color c, const Texture* t = nullptr) {
    Quad2D q;
    q.corners[0] = min;
    q.corners[1] = {max.x, min.y};
    q.corners[2] = max;
    q.corners[3] = {min.x, max.y};
    q.color = c;
    q.texture = t;
    return q;
}

class OverlayTest : public GLTest {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it has to be called explicitly, and before
        // world_ is used.
        GLTest::SetUp();
        AddCamera({0, 0, -5}, {0, 0, 0}, Color(0, 0, 0, 1));
        RenderSystem::Of(*world_).AddOverlaySource(&back_);
        RenderSystem::Of(*world_).AddOverlaySource(&front_);
    }
    Quads back_, front_;
};

TEST_F(OverlayTest, QuadsBlendInOrderOverTheScene) {
    // Added front first but ordered behind: overlayOrder decides, not the order of adding.
    RenderSystem::Of(*world_).RemoveOverlaySource(&back_);
    RenderSystem::Of(*world_).RemoveOverlaySource(&front_);
    RenderSystem::Of(*world_).AddOverlaySource(&front_);
    RenderSystem::Of(*world_).AddOverlaySource(&back_);
    back_.order = 0;
    front_.order = 1;
    back_.quads = {Rect({0, 0}, {200, 200}, Color(1, 0, 0, 1))};
    front_.quads = {Rect({100, 100}, {300, 300}, Color(0, 0, 1, 0.5f))};
    Draw();
    EXPECT_TRUE(Near(Pixel(50, 50), Color(1, 0, 0, 1)));
    // Half-transparent blue over red gives 0.5 of each. Were the order reversed, the opaque red
    // would cover the blue and leave (1, 0, 0).
    EXPECT_TRUE(Near(Pixel(150, 150), Color(0.5f, 0, 0.5f, 1)));
    EXPECT_TRUE(Near(Pixel(250, 250), Color(0, 0, 0.5f, 1)));
    EXPECT_TRUE(Near(Pixel(400, 400), Color(0, 0, 0, 1)));
}

TEST_F(OverlayTest, TexturesColoursCoverageAndClipping) {
    // Two texels stretched over a 200 pixel wide quad cover 100 pixels each, so x = 50 samples the
    // first and x = 150 the second.
    Texture tex(2, 1);
    // Red and alpha differ in each texel, so coverage read from any channel but alpha shows.
    tex.SetPixel(0, 0, Color(0, 1, 1, 1));
    tex.SetPixel(1, 0, Color(1, 1, 0, 0.f));
    tex.filterLinear = false;
    Quad2D textured = Rect({0, 0}, {200, 100}, Color(1, 1, 1, 1), &tex);
    Quad2D glyph = Rect({0, 200}, {200, 300}, Color(1, 0, 0, 1), &tex);
    glyph.alphaTexture = true;  // coverage from alpha, colour from the quad
    Quad2D clipped = Rect({300, 0}, {500, 200}, Color(0, 1, 0, 1));
    clipped.clip = Vec4(300, 0, 400, 100);
    back_.quads = {textured, glyph, clipped};
    Draw();
    EXPECT_TRUE(Near(Pixel(50, 50), Color(0, 1, 1, 1)));
    EXPECT_TRUE(Near(Pixel(150, 50), Color(0, 0, 0, 1)));  // transparent texel
    // Coverage taken from red would fail in both halves: the first texel has red 0 but alpha 1,
    // the second red 1 but alpha 0.
    EXPECT_TRUE(Near(Pixel(50, 250), Color(1, 0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(150, 250), Color(0, 0, 0, 1)));
    EXPECT_TRUE(Near(Pixel(350, 50), Color(0, 1, 0, 1)));
    // This pixel lies inside the quad's own 300 to 500 by 0 to 200, so only the clip can keep it
    // black.
    EXPECT_TRUE(Near(Pixel(450, 150), Color(0, 0, 0, 1)));  // outside the clip

    // A texture changed after its first upload is sent again.
    tex.SetPixel(0, 0, Color(0, 0, 1, 1));
    // The quads point at tex, so the new colour shows without rebuilding back_.quads.
    tex.MarkDirty();
    Draw();
    EXPECT_TRUE(Near(Pixel(50, 50), Color(0, 0, 1, 1)));
}

TEST_F(OverlayTest, OverlayIsDrawnAfterTheImageEffects) {
    struct Invert : Component {
        Material m{Shader::Find("Hidden/Blit")};
        bool HasImageEffect() const override { return true; }
        void OnRenderImage(RenderTexture& s, RenderTexture& d) override {
            Shader::Desc desc;
            desc.name = "Test/InvertOverlay";
            desc.kind = Shader::Kind::FullScreen;
            desc.zTest = desc.zWrite = false;
            desc.fragmentSource = "in vec2 v_UV; uniform sampler2D _MainTex; out vec4 o_Color;"
                                  "void main() { o_Color = vec4(1.0 - texture(_MainTex, v_UV).rgb, 1.0); }";
            m.SetShader(Shader::Register(desc));
            Graphics::Blit(s, d, &m);
        }
    };
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->gameObject().AddComponent<Invert>();
    back_.quads = {Rect({0, 0}, {100, 100}, Color(1, 0, 0, 1))};
    Draw();
    // Had the overlay gone through the effect, this red would come out as cyan (0, 1, 1), while
    // the black scene at (300, 300) does turn white.
    EXPECT_TRUE(Near(Pixel(50, 50), Color(1, 0, 0, 1)));    // not inverted
    EXPECT_TRUE(Near(Pixel(300, 300), Color(1, 1, 1, 1)));  // the scene is
}

TEST_F(OverlayTest, ScreenshotIsAPngOfTheFrameWithItsTopRowFirst) {
    back_.quads = {Rect({0, 0}, {50, 40}, Color(0, 1, 0, 1))};  // bottom left corner
    Draw();
    std::string path = (std::filesystem::temp_directory_path() / "render_test_shot.png").string();
    // A file left by an earlier run would otherwise be loaded in place of this frame.
    std::remove(path.c_str());
    ASSERT_TRUE(RenderSystem::Of(*world_).SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels per pixel whatever the file stores, which is why
    // the offsets below multiply by 4.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    // Rows count down from the top, the reverse of Pixel's y. Row kH - 10 = 950 is 9 rows above
    // the bottom one, inside the 40 pixel high green quad.
    auto at = [&](int x, int yFromTop) { return px + (std::size_t(yFromTop) * std::size_t(w) + std::size_t(x)) * 4; };
    // The green corner is at the bottom of the picture.
    EXPECT_EQ(at(10, kH - 10)[1], 255);
    EXPECT_EQ(at(10, kH - 10)[0], 0);
    EXPECT_EQ(at(10, 10)[1], 0);
    EXPECT_EQ(at(10, 10)[3], 255);
    // The pixels belong to stb_image's allocation, so they go back through its own free function,
    // after the last use of at().
    stbi_image_free(px);

    // A requested screenshot is written at the end of the next drawn frame.
    std::string later = (std::filesystem::temp_directory_path() / "render_test_shot2.png").string();
    std::remove(later.c_str());
    RenderSystem::Of(*world_).RequestScreenshot(later);
    // The request alone must write nothing. The check means something only because any older file
    // was removed first.
    EXPECT_FALSE(std::filesystem::exists(later));
    Draw();
    EXPECT_TRUE(std::filesystem::exists(later));
    std::remove(path.c_str());
    std::remove(later.c_str());
}

TEST_F(OverlayTest, ScreenshotFailsCleanlyForAnUnwritablePath) {
    // A frame is drawn first, so that the missing directory is what makes the save return false.
    Draw();
    EXPECT_FALSE(RenderSystem::Of(*world_).SaveScreenshot("/nonexistent-dir/shot.png"));
}

}  // namespace
}  // namespace rendertest
