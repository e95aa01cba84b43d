// Static batching: meshes that share a material draw as one, look exactly as they would alone,
// and follow moves, material changes and deactivation.
#include "RenderTestSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace rendertest {
namespace {

const int kW = 540, kH = 960;

// The renderers in cubes belong to the world and are only borrowed here. The material belongs to
// the fixture, whose members are destroyed after TearDown has dropped the world, so it outlives
// the renderers that use it.
class StaticBatchTest : public GLTest {
protected:
    void Build(bool batched) {
        AddCamera({0, 8, -10}, {0, 0, 0}, Color(0.1f, 0.1f, 0.1f, 1));
        AddSun();
        red = std::make_unique<Material>(Shader::Find("Stylized"));
        red->SetColor("_Color", Color(1, 0.2f, 0.2f, 1));
        red->SetFloat("_OutlineWidth", 2.f);
        for (int i = 0; i < 6; ++i) {
            // The cubes stand one unit apart in x, from -2.5 to 2.5, and alternate between z = 0
            // and z = 2. At a scale of 0.8 they never touch.
            MeshRenderer& r = AddMesh("Cube", {-2.5f + float(i), 0.f, float(i % 2) * 2.f}, red.get(), Vec3(0.8f));
            r.staticBatching = batched;
            cubes.push_back(&r);
        }
    }
    // Returns a copy, because the next Draw overwrites frame_ and the earlier picture is still
    // needed for comparison.
    Texture Frame() {
        Draw();
        return frame();
    }
    static int Differences(const Texture& a, const Texture& b) {
        int n = 0;
        // Samples every second pixel both ways, 270 * 480 = 129600 pairs, and counts those that
        // differ by more than 0.02 in some channel.
        for (int y = 0; y < kH; y += 2)
            for (int x = 0; x < kW; x += 2) n += !Near(a.GetPixel(x, y), b.GetPixel(x, y), 0.02f);
        return n;
    }
    std::unique_ptr<Material> red;
    std::vector<MeshRenderer*> cubes;
};

TEST_F(StaticBatchTest, OneDrawPerMaterialAndTheSamePicture) {
    Build(false);
    const Texture alone = Frame();
    const int aloneCalls = RenderSystem::Of(*world_).lastDrawCalls();
    // Switching the same scene over keeps camera, light and cubes identical, so batching is the
    // only difference between the pictures.
    for (MeshRenderer* r : cubes) r->staticBatching = true;
    const Texture batched = Frame();
    const int batchedCalls = RenderSystem::Of(*world_).lastDrawCalls();
    // Six cubes and their six outlines become one draw and one outline.
    EXPECT_EQ(aloneCalls - batchedCalls, 10);
    EXPECT_EQ(Differences(alone, batched), 0);
}

TEST_F(StaticBatchTest, MovesMaterialChangesAndDeactivationAreFollowed) {
    Build(true);
    // This frame draws the cubes batched before anything changes, so the later checks show that an
    // existing batch is updated.
    Frame();
    const int calls = RenderSystem::Of(*world_).lastDrawCalls();
    const Vec3 from = cubes[0]->transform().position(), to(0.f, 3.f, 5.f);
    const Camera& cam = *Camera::main();
    auto pixelAt = [&](Vec3 p) {
        // Adding 0.4, half the cube's size, aims at the centre of its top face, which the raised
        // camera sees.
        const Vec3 s = cam.WorldToScreenPoint(p + Vec3(0.f, 0.4f, 0.f));
        EXPECT_TRUE(s.x >= 0.f && s.x < float(kW) && s.y >= 0.f && s.y < float(kH)) << "off screen";
        return Pixel(int(s.x), int(s.y));
    };
    EXPECT_FALSE(Near(pixelAt(from), Color(0.1f, 0.1f, 0.1f, 1)));

    cubes[0]->transform().SetPosition(to);
    Frame();
    EXPECT_TRUE(Near(pixelAt(from), Color(0.1f, 0.1f, 0.1f, 1)));
    EXPECT_FALSE(Near(pixelAt(to), Color(0.1f, 0.1f, 0.1f, 1)));

    // A renderer with a material of its own leaves the batch and draws alone.
    cubes[1]->material()->SetColor("_Color", Color(0.2f, 0.2f, 1, 1));
    Frame();
    // The two extra calls are the cube and its outline; its material copy keeps the outline width
    // of 2. The five cubes left still need one draw and one outline.
    EXPECT_EQ(RenderSystem::Of(*world_).lastDrawCalls(), calls + 2);
    const Color blue = pixelAt(cubes[1]->transform().position());
    EXPECT_GT(blue.b, blue.r);

    cubes[0]->gameObject().SetActive(false);
    Frame();
    EXPECT_TRUE(Near(pixelAt(to), Color(0.1f, 0.1f, 0.1f, 1)));
    for (MeshRenderer* r : cubes) r->gameObject().SetActive(false);
    Frame();
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 2), Color(0.1f, 0.1f, 0.1f, 1)));
}

}  // namespace
}  // namespace rendertest
