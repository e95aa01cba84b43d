// The game camera's height fog on a real frame: what lies below the fog band takes the fog
// colour, what stands above keeps its own, the fog stays on the world's heights when the camera
// moves, and each chapter look brings its own fog.
#include "RenderTestSupport.h"

#include "camera/ChapterFogLook.h"
#include "camera/PostProcessHeightFog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Assets.h"
#include "engine/render/RenderSettings.h"

namespace rendertest {
namespace {

class HeightFogTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        white = std::make_unique<Material>(Shader::Find("Unlit"));
        fog = std::make_unique<Material>(Shader::Find("Hidden/HeightFog"));
        fog->SetColor("_FogColor", Color(0.f, 0.f, 1.f, 1.f));
        fog->SetFloat("_FogMinHeight", -1.f);
        fog->SetFloat("_FogMaxHeight", 0.f);
        fog->SetFloat("_FogDensity", 1.f);
        cam = &AddCamera({0.f, 8.f, -12.f}, {0.f, 0.f, 0.f}, Color(0.f, 0.f, 0.f, 1.f));
        effect = cam->gameObject().AddComponent<PostProcessHeightFog>();
        effect->camera = cam;
        effect->material = fog.get();
        // A box sunk below the band and one standing above it, side by side.
        AddMesh("Cube", kLow, white.get());
        AddMesh("Cube", kHigh, white.get());
    }
    // The pixel at the middle of a box's top face.
    Color TopOf(Vec3 centre) const {
        const Vec3 s = cam->WorldToScreenPoint(centre + Vec3(0.f, 0.5f, 0.f));
        return Pixel(int(s.x), int(s.y));
    }

    const Vec3 kLow{-1.5f, -3.f, 0.f};
    const Vec3 kHigh{1.5f, 2.f, 0.f};
    std::unique_ptr<Material> white, fog;
    Camera* cam = nullptr;
    PostProcessHeightFog* effect = nullptr;
};

TEST_F(HeightFogTest, DepthFlagIsAddedToWhatTheCameraAlreadyRenders) {
    cam->depthTextureMode = DepthTextureMode::DepthNormals;
    Draw();
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::DepthNormals | DepthTextureMode::Depth);
}

TEST_F(HeightFogTest, BelowTheBandTakesTheFogColourAndAboveDoesNot) {
    Draw();
    EXPECT_EQ(RenderSystem::Of(*world_).lastFullScreenPasses(), 0) << "the world's shaders draw the fog";
    EXPECT_TRUE(Near(TopOf(kLow), Color(0.f, 0.f, 1.f, 1.f)));
    EXPECT_TRUE(Near(TopOf(kHigh), Color(1.f, 1.f, 1.f, 1.f)));
    EXPECT_TRUE(Near(Pixel(3, 3), Color(0.f, 0.f, 0.f, 1.f)));  // empty background: no fog

    // Inside the band the fog is partial: a box whose top is halfway down is half fogged.
    GLTest::AddMesh("Cube", {0.f, -1.f, 3.f}, white.get());
    Draw();
    EXPECT_TRUE(Near(TopOf({0.f, -1.f, 3.f}), Color(0.5f, 0.5f, 1.f, 1.f), 0.06f));
}

TEST_F(HeightFogTest, TheMatrixIsCurrentSoMovingTheCameraMovesTheFogWithTheWorld) {
    Draw();
    const Mat4 first = fog->GetMatrix("_Matrix_Inv_VP");
    const Mat4 expected = glm::inverse(cam->projectionMatrix() * cam->worldToCameraMatrix());
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(first[c][r], expected[c][r], 1e-4f);

    struct Pose {
        Vec3 position, target;
        float fieldOfView;
    };
    // Higher, lower and to the side, and a zoom: the boxes move on the screen, the fog with them.
    const Pose poses[] = {
        {{0.f, 14.f, -8.f}, {0.f, 0.f, 0.f}, 60.f},
        {{-6.f, 3.f, -10.f}, {0.f, 0.f, 0.f}, 60.f},
        {{4.f, 9.f, -14.f}, {0.f, -1.f, 0.f}, 35.f},
    };
    Vec3 lastLowOnScreen = cam->WorldToScreenPoint(kLow);
    for (const Pose& p : poses) {
        cam->transform().SetPosition(p.position);
        cam->transform().LookAt(p.target);
        cam->fieldOfView = p.fieldOfView;
        Draw();
        const Vec3 lowOnScreen = cam->WorldToScreenPoint(kLow);
        EXPECT_GT(glm::distance(Vec2(lowOnScreen), Vec2(lastLowOnScreen)), 10.f);
        lastLowOnScreen = lowOnScreen;
        EXPECT_TRUE(Near(TopOf(kLow), Color(0.f, 0.f, 1.f, 1.f))) << "camera at " << p.position.y;
        EXPECT_TRUE(Near(TopOf(kHigh), Color(1.f, 1.f, 1.f, 1.f))) << "camera at " << p.position.y;
    }
    EXPECT_NE(fog->GetMatrix("_Matrix_Inv_VP"), first);
}

TEST_F(HeightFogTest, WithoutAMaterialTheFrameIsCopiedUnfogged) {
    effect->material = nullptr;
    Draw();
    EXPECT_TRUE(Near(TopOf(kLow), Color(1.f, 1.f, 1.f, 1.f)));
}

// The game's four chapter looks, from the shipped materials: each fogs the deep parts of a
// stage in its own colour and leaves the floor's top alone.
TEST_F(HeightFogTest, EveryChapterLookFogsTheDepthsInItsOwnColour) {
    Assets::SetDirectory(STEPBACK_ASSET_DIR);
    Assets& assets = Assets::Of(*world_);
    GameObject& lookObj = world_->scene().CreateObject("Look");
    auto* look = lookObj.AddComponent<ChapterFogLook>();
    look->m_heightFog = effect;
    look->m_camera = cam;
    for (int i = 0; i < 4; ++i) {
        Material* sky = assets.FindMaterial("Sky" + std::to_string(i));
        Material* chapterFog = assets.FindMaterial("HeightFog" + std::to_string(i));
        ASSERT_NE(sky, nullptr);
        ASSERT_NE(chapterFog, nullptr);
        look->m_skyMaterials.push_back(sky);
        look->m_fogMaterials.push_back(chapterFog);
    }
    // The floor's top (y 0) and a box deep below every chapter's band.
    AddMesh("Cube", {-1.5f, -0.5f, 3.f}, white.get());
    const Vec3 deep(1.5f, -7.f, 3.f);
    AddMesh("Cube", deep, white.get());
    std::vector<Color> seen;
    for (int i = 0; i < 4; ++i) {
        RenderSettings::Current().skybox = look->m_skyMaterials[std::size_t(i)];
        Draw();
        ASSERT_EQ(effect->material, look->m_fogMaterials[std::size_t(i)]);
        const Color fogColour = effect->material->GetColor("_FogColor");
        const float density = effect->material->GetFloat("_FogDensity");
        const Color expected = glm::mix(Color(1.f), fogColour, density);
        EXPECT_TRUE(Near(TopOf(deep), Color(Vec3(expected), 1.f), 0.05f)) << "chapter " << i;
        EXPECT_TRUE(Near(TopOf({-1.5f, -0.5f, 3.f}), Color(1.f, 1.f, 1.f, 1.f))) << "chapter " << i;
        // Where nothing is drawn the camera clears to the chapter's fog colour.
        EXPECT_TRUE(Near(Pixel(3, 3), Color(Vec3(fogColour), 1.f))) << "chapter " << i;
        for (const Color& other : seen) EXPECT_FALSE(Near(TopOf(deep), other, 0.1f)) << "chapter " << i;
        seen.push_back(TopOf(deep));
    }
    // A sky that is no chapter's keeps the last chapter's fog.
    Material stray(Shader::Find("Sky"));
    RenderSettings::Current().skybox = &stray;
    Draw();
    EXPECT_EQ(effect->material, look->m_fogMaterials[3]);
    RenderSettings::Current().skybox = nullptr;
    Assets::SetDirectory("");
}

}  // namespace
}  // namespace rendertest
