// Particles drawn as part of the interface, and an image's draw type read from a scene file.
#include "UiFixture.h"

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiParticles.h"

namespace uitest {
namespace {

class UiParticlesTest : public UiFixture {};

TEST_F(UiParticlesTest, ParticlesOfAnInterfaceObjectBecomeOverlayQuadsAtTheirScreenPoints) {
    // The fixture registers only the interface types; this test also needs the particle system and
    // its shader.
    RegisterRenderTypes();
    RectTransform& rt = MakeRect("Sparkle", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(100.f, -200.f), Vec2(10.f));
    auto* ps = rt.gameObject().AddComponent<ParticleSystem>();
    // With automatic play off, the three particles emitted by hand are the only ones to count.
    ps->playOnAwake = false;
    ps->shape = ParticleShape::Point;
    // A point shape and zero speed keep the particles at the object's origin, so their expected
    // screen point is exact.
    ps->startSpeed = 0.f;
    ps->startSize = 40.f;
    // Far longer than the single 1/60 s frame below, so no particle dies before the quads are
    // collected.
    ps->startLifetime = 10.f;
    Texture tex(4, 4);
    ASSERT_NE(Shader::Find("Particles/Alpha"), nullptr);
    Material mat(Shader::Find("Particles/Alpha"));
    mat.SetTexture("_MainTex", &tex);
    mat.SetColor("_Color", Color(1.f, 0.5f, 1.f, 1.f));
    ps->SetSharedMaterial(&mat);
    auto* ui = rt.gameObject().AddComponent<UiParticles>();
    EXPECT_TRUE(ps->drawnByInterface());  // the 3D pass leaves it alone
    ps->Emit(3);
    Frame();

    InstallUi(world);
    ASSERT_NE(world.GetSubsystem<UiOverlay>(), nullptr);
    UiOverlay& overlay = *world.GetSubsystem<UiOverlay>();
    // The quads are taken straight from the overlay, so the test needs no window or renderer.
    std::vector<Quad2D> quads;
    overlay.CollectOverlay(quads);
    ASSERT_EQ(quads.size(), 3u);
    // A 1080 x 1920 screen at the reference size: units are pixels; centre + (100, -200).
    for (const Quad2D& q : quads) {
        // Corners 0 and 2 are opposite each other, so their midpoint is the quad's centre.
        const Vec2 centre = (q.corners[0] + q.corners[2]) * 0.5f;
        EXPECT_NEAR(centre.x, 640.f, 0.5f);
        EXPECT_NEAR(centre.y, 760.f, 0.5f);
        // Corners 0 and 1 share a side, whose length is startSize: 40 units, here 40 pixels.
        EXPECT_NEAR(glm::distance(q.corners[0], q.corners[1]), 40.f, 0.5f);
        EXPECT_EQ(q.texture, &tex);
        // The green of the material's _Color has to reach the quad.
        EXPECT_NEAR(q.color.g, 0.5f, 1e-4f);
    }
    // Not a pointer target, whatever its raycast flag says.
    EXPECT_FALSE(ui->Raycast(Vec2(640.f, 760.f), rt.rect()));

    // Disabling the component must undo both effects: the claim on the particle system and the
    // overlay quads.
    ui->SetEnabled(false);
    EXPECT_FALSE(ps->drawnByInterface());
    // Emptied first, so that the check below sees only what the second collection adds.
    quads.clear();
    overlay.CollectOverlay(quads);
    EXPECT_TRUE(quads.empty());
}

// In a component's JSON the key "type" already names the component class, so the image's own type
// field is set through "imageType".
TEST_F(UiParticlesTest, SceneFilesSetAnImagesDrawTypeAsImageType) {
    std::vector<std::string> errors;
    const Json scene = Json::parse(R"({"objects": [{"name": "Plate", "components": [
        {"type": "RectTransform"}, {"type": "Image", "imageType": "Sliced"}]}]})");
    ASSERT_TRUE(SceneLoader::LoadJson(world, scene, "plate", errors)) << (errors.empty() ? "" : errors.front());
    Image* img = world.scene().Find("Plate")->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->type, Image::Type::Sliced);
}

}  // namespace
}  // namespace uitest
