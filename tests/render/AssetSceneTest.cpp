// The asset store and scene files naming render assets, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SceneLoader.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Gives each test a scratch asset folder on disk and a World whose asset store reads from it. The
// tests write their files first and only then ask Assets::Of(world) for them: the store loads by
// name on first use and remembers the outcome, so a file written after its name was asked for
// would go unnoticed. A test that needs an unread store makes its own World.
class AssetDir : public ::testing::Test {
protected:
    // Runs before every test, so RegisterRenderTypes has to put up with repeated calls in one
    // process. The process id keeps test programs running side by side out of each other's files;
    // tests within one process reuse the same path one after another.
    void SetUp() override {
        RegisterRenderTypes();
        dir = fs::temp_directory_path() / ("render_assets_" + std::to_string(::getpid()));
        // The subfolders are made here because an ofstream creates a file but not its parent
        // folder.
        fs::create_directories(dir / "materials");
        fs::create_directories(dir / "meshes");
        Assets::SetDirectory(dir.string());
    }
    // The directory is set through a static call and would outlast the fixture, so it is reset
    // before the files go. The world member is destroyed only after this, when its files no longer
    // exist.
    void TearDown() override {
        Assets::SetDirectory("");
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is fully on disk before
    // the next line reads it. An existing file is overwritten. A failed open is not reported here;
    // it shows up later as an asset that cannot be found.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    World world;
    fs::path dir;
};

TEST_F(AssetDir, MaterialFilesLoadOnFirstUseWithTypedProperties) {
    Write("materials/Switch.json", R"({"shader": "Stylized", "renderQueue": 2100, "properties": {
        "_Color": "#FF8000", "_EmissionColor": [0.14, 0.646, 1.498, 0], "_FlatRimSize": 0.25,
        "_MainTex": "checker", "_Extra": [1, 2]}})");
    Material* m = Assets::Of(world).FindMaterial("Switch");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "Switch");
    EXPECT_EQ(m->shader()->name(), "Stylized");
    EXPECT_EQ(m->renderQueue(), 2100);
    // Two hex digits make one channel: the green of "#FF8000" is 80 hex, 128 of 255, about 0.502.
    // The division may round differently from the loader's, hence the tolerance.
    EXPECT_NEAR(m->GetColor("_Color").g, 128.f / 255.f, 1e-6f);
    // Colours given as arrays are not clamped: the blue of 1.498 has to come back above 1.
    EXPECT_EQ(m->GetColor("_EmissionColor"), Color(0.14f, 0.646f, 1.498f, 0.f));
    EXPECT_FLOAT_EQ(m->GetFloat("_FlatRimSize"), 0.25f);
    EXPECT_EQ(m->GetTexture("_MainTex"), Assets::Of(world).FindTexture("checker"));
    // A two-element array fills x and y, and the remaining components become 0.
    EXPECT_EQ(m->GetVector("_Extra"), Vec4(1, 2, 0, 0));
    EXPECT_EQ(Assets::Of(world).FindMaterial("Switch"), m);  // loaded once
}

TEST_F(AssetDir, BrokenMaterialFilesAreRefusedWithTheFileAndTheReason) {
    struct Case { const char* name; const char* text; const char* expected; };
    const Case cases[] = {
        {"BadShader", R"({"shader": "Glossy"})", "unknown shader \"Glossy\""},
        {"BadType", R"({"properties": {"_FlatRimSize": "#FFFFFF"}})", "property \"_FlatRimSize\": expected a number"},
        {"BadTexture", R"({"properties": {"_MainTex": "nowhere"}})", "no texture \"nowhere\""},
        {"BadKey", R"({"colour": 1})", "unknown key \"colour\""},
        {"BadJson", R"({"shader": )", "BadJson.json"},
    };
    // Each case breaks the load at a different point: the shader name, a property's type, a
    // texture lookup, an unknown key, the JSON syntax. For the syntax error only the file name is
    // expected, which leaves the parser's wording free to change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("materials/") + c.name + ".json", c.text);
        // Opened just before the lookup, so it holds only what this material logs.
        log::Capture capture;
        EXPECT_EQ(Assets::Of(world).FindMaterial(c.name), nullptr);
        EXPECT_TRUE(capture.Contains(log::Level::Error, c.expected));
        EXPECT_TRUE(capture.Contains(c.name));
        // Asked again: still refused, not reported again.
        log::Capture again;
        // A refusal is remembered like a success. Without that, an object asking for a broken
        // material over and over would fill the log with the same error.
        EXPECT_EQ(Assets::Of(world).FindMaterial(c.name), nullptr);
        EXPECT_TRUE(again.Lines().empty());
    }
}

// Colours several materials share are written once, in the palette, and named with "@".
TEST_F(AssetDir, PaletteColoursAreSharedByName) {
    // Has to be written before the first material naming a colour is looked up, because the store
    // reads the palette a single time. It mixes both spellings of a colour, array and hex, to show
    // that either works.
    Write("materials/palette.json", R"({"colors": {"Dusk": [0.1, 0.2, 0.3, 1], "Ink": "#FF8000"}})");
    Write("materials/DuskSky.json", R"({"shader": "Sky", "properties": {"_BottomColor": "@Dusk", "_TopColor": "@Ink"}})");
    Write("materials/DuskPlane.json", R"({"shader": "Unlit", "properties": {"_Color": "@Dusk", "_Undeclared": "@Ink"}})");
    Assets& a = Assets::Of(world);
    Material* sky = a.FindMaterial("DuskSky");
    Material* plane = a.FindMaterial("DuskPlane");
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(sky->GetColor("_BottomColor"), Color(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(plane->GetColor("_Color"), sky->GetColor("_BottomColor"));
    EXPECT_NEAR(sky->GetColor("_TopColor").g, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(plane->GetColor("_Undeclared"), sky->GetColor("_TopColor"));  // a colour, not a texture

    struct Case { const char* name; const char* text; const char* expected; };
    // Two different failures: a name the palette lacks, and a name it has but used where the
    // shader wants a number. Both run against the store that already holds the good palette.
    const Case cases[] = {
        {"NoSuchColour", R"({"shader": "Unlit", "properties": {"_Color": "@Dawn"}})", "no colour \"Dawn\" in "},
        {"ColourForANumber", R"({"shader": "Sky", "properties": {"_Exponent": "@Dusk"}})", "property \"_Exponent\": expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string("materials/") + c.name + ".json", c.text);
        log::Capture capture;
        EXPECT_EQ(a.FindMaterial(c.name), nullptr);
        EXPECT_TRUE(capture.Contains(log::Level::Error, c.expected));
    }
}

TEST_F(AssetDir, ABrokenOrMissingPaletteRefusesTheMaterialsThatNameIt) {
    struct Case { const char* palette; const char* expected; };
    // In the last case "Dusk" itself is well formed and is the only colour the material uses, yet
    // the bad entry beside it makes the whole palette unusable.
    const Case cases[] = {
        {nullptr, "palette.json: cannot be read"},
        {R"({"colours": {}})", "palette.json: expected {\"colors\": "},
        {R"({"colors": {"Dusk": [0.1, 0.2, 0.3, 1], "Bad": "dark"}})", "palette.json: \"Bad\": expected [r, g, b, a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        World fresh;  // the palette is read once per store
        // Clears the previous case's palette, so that the null case really runs without one.
        // Removing a file that does not exist is not an error.
        fs::remove(dir / "materials/palette.json");
        if (c.palette) Write("materials/palette.json", c.palette);
        Write("materials/Plane.json", R"({"shader": "Unlit", "properties": {"_Color": "@Dusk"}})");
        log::Capture capture;
        EXPECT_EQ(Assets::Of(fresh).FindMaterial("Plane"), nullptr);
        EXPECT_TRUE(capture.Contains(log::Level::Error, c.expected));
    }
}

TEST_F(AssetDir, BuiltinsSpritesAndComposedMeshes) {
    Assets& a = Assets::Of(world);
    ASSERT_NE(a.FindMaterial("Default"), nullptr);
    EXPECT_EQ(a.FindMaterial("Default-Sky")->shader()->kind(), Shader::Kind::Sky);
    EXPECT_EQ(a.FindMaterial("Missing"), nullptr);
    Sprite* s = a.FindSprite("particle");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texture, a.FindTexture("particle"));
    // The meshes folder is still empty here: built-in shapes need no file, and the store hands out
    // the same object as Mesh::Builtin.
    EXPECT_EQ(a.FindMesh("Sphere"), Mesh::Builtin("Sphere"));

    Write("meshes/Lever.json", R"({"parts": [
        {"shape": "Cube", "scale": [1, 0.2, 1]},
        {"shape": "Cylinder", "position": [0, 0.5, 0], "rotation": [0, 0, 30], "scale": [0.1, 0.5, 0.1], "submesh": 1},
        {"shape": "Sphere", "position": [0.25, 0.95, 0], "scale": [0.3, 0.3, 0.3], "submesh": 1}]})");
    const Mesh* lever = a.FindMesh("Lever");
    ASSERT_NE(lever, nullptr);
    // Parts are grouped by their "submesh" number. The cube gives none and lands in 0, the
    // cylinder and the sphere share 1, so three parts make two submeshes.
    EXPECT_EQ(lever->subMeshCount(), 2);
    // Submesh 0 holds the cube alone, so its index count must equal that of the built-in cube.
    EXPECT_EQ(lever->GetSubMesh(0).indexCount, Mesh::Builtin("Cube")->indices.size());

    Write("meshes/Broken.json", R"({"parts": [{"shape": "Teapot"}]})");
    log::Capture capture;
    EXPECT_EQ(a.FindMesh("Broken"), nullptr);
    EXPECT_TRUE(capture.Contains("unknown shape \"Teapot\""));
}

TEST_F(AssetDir, SceneFilesNameMaterialsMeshesAndSpritesAndSetRenderFields) {
    Write("materials/Gem.json", R"({"shader": "Stylized", "properties": {"_Color": [0.2, 0.4, 1, 1]}})");
    Json scene = Json::parse(R"({"objects": [
      {"name": "Env", "components": [{"type": "RenderEnvironment", "skybox": "Default-Sky",
                                      "ambientLight": [0.3, 0.3, 0.4, 1], "fog": true}]},
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 40,
                                      "clearFlags": "SolidColor", "depthTextureMode": 1}]},
      {"name": "Gem", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "materials": ["Gem", "Default"]}]},
      {"name": "Clock", "components": [{"type": "SpriteRenderer", "sprite": "particle", "color": "#FFFFFF8C"}]},
      {"name": "Fx", "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": [1, 3],
                                     "shape": "Hemisphere", "bursts": [{"time": 0, "count": 12}],
                                     "colorOverLifetime": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#FFFFFF00"}]}]},
      {"name": "Trail", "components": [{"type": "TrailRenderer", "time": 0.9, "startWidth": 0.5, "endWidth": 0.025}]}
    ]})");
    std::vector<std::string> errors;
    // The error list may be empty even on failure, so the message checks before reading its first
    // entry.
    ASSERT_TRUE(SceneLoader::LoadJson(world, scene, "test.json", errors)) << (errors.empty() ? "" : errors[0]);
    auto* gem = world.scene().Find("Gem")->GetComponent<MeshRenderer>();
    EXPECT_EQ(gem->mesh, Mesh::Builtin("Sphere"));
    ASSERT_EQ(gem->sharedMaterials().size(), 2u);
    EXPECT_EQ(gem->sharedMaterials()[0], Assets::Of(world).FindMaterial("Gem"));
    EXPECT_EQ(Camera::main()->fieldOfView, 40.f);
    EXPECT_EQ(Camera::main()->clearFlags, CameraClearFlags::SolidColor);
    // The scene gives this mode as the number 1, while clearFlags above is given by name.
    EXPECT_EQ(Camera::main()->depthTextureMode, DepthTextureMode::Depth);
    // The skybox and fog were written on the RenderEnvironment component but are read back from
    // the world's RenderSettings, so loading must also have carried them over.
    EXPECT_EQ(RenderSettings::Of(world).skybox, Assets::Of(world).FindMaterial("Default-Sky"));
    EXPECT_TRUE(RenderSettings::Of(world).fog);
    auto* sprite = world.scene().Find("Clock")->GetComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, Assets::Of(world).FindSprite("particle"));
    // The last two digits of "#FFFFFF8C" are alpha: 8C hex is 140, and 140 / 255 is about 0.549.
    EXPECT_NEAR(sprite->color.a, 140.f / 255.f, 1e-6f);
    auto* fx = world.scene().Find("Fx")->GetComponent<ParticleSystem>();
    EXPECT_EQ(fx->startSpeed.min, 1.f);
    EXPECT_EQ(fx->startSpeed.max, 3.f);
    EXPECT_EQ(fx->shape, ParticleShape::Hemisphere);
    ASSERT_EQ(fx->bursts.size(), 1u);
    EXPECT_EQ(fx->bursts[0].count, 12);
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_FLOAT_EQ(world.scene().Find("Trail")->GetComponent<TrailRenderer>()->endWidth, 0.025f);
}

TEST_F(AssetDir, SceneFilesNamingUnknownAssetsFailWithTheFieldAndTheName) {
    struct Case { const char* component; const char* expected; };
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "materials": ["Nope"]})", "Nope"},
        {R"({"type": "MeshRenderer", "mesh": "Teapot"})", "Teapot"},
        {R"({"type": "SpriteRenderer", "sprite": 3})", "expected a sprite name"},
        {R"({"type": "ParticleSystem", "startSize": [1, 2, 3]})", "expected a number or [min, max]"},
        {R"({"type": "ParticleSystem", "bursts": [{"time": 0, "count": 1.5}]})", "count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // A world for each case keeps one failed load from affecting the next.
        World w;
        Json scene = Json::parse(std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
        std::vector<std::string> errors;
        EXPECT_FALSE(SceneLoader::LoadJson(w, scene, "bad.json", errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        // The message must also give the object's path, so that the faulty entry can be found in a
        // large scene.
        EXPECT_NE(errors[0].find("/Thing"), std::string::npos) << errors[0];
    }
}

// Counts, rates and sizes a frame could not carry (a burst of 2e9, a 1e9 rate, an interval of 0
// repeated without end) are refused at load, naming file, object, field and limit.
TEST_F(AssetDir, ParticleCountsRatesAndSizesPastTheirLimitsAreLoadErrors) {
    struct Case { const char* fields; const char* expected; };
    // The value decides which message appears. A count of 2000000000 fits a 32-bit int and meets
    // the limit, while 1e10 does not fit and is reported as not a whole number. Likewise 1e30 fits
    // a float and meets the limit, but 1e39 exceeds the largest float, about 3.4e38, and is out of
    // range. A single number for a range field stands for both ends, so -2 is shown as [-2, -2].
    const Case cases[] = {
        {R"("maxParticles": 2000000000)", "bad.json: /Thing: ParticleSystem.maxParticles: 2e+09 is past the limit (0 to 100000)"},
        {R"("maxParticles": -1)", "ParticleSystem.maxParticles: -1 is past the limit"},
        {R"("rateOverTime": 1e9)", "ParticleSystem.rateOverTime: 1e+09 is past the limit (0 to 10000)"},
        {R"("bursts": [{"time": 0, "count": 2000000000}])", "ParticleSystem.bursts: element 0: burst \"count\": 2000000000 is past the limit (0 to 10000)"},
        {R"("bursts": [{"time": 0, "count": 5, "cycles": 100000, "interval": 0}])", "burst \"cycles\": 100000 is past the limit (1 to 1000)"},
        {R"("bursts": [{"time": 0, "count": 5, "cycles": 10, "interval": 0}])", "burst \"interval\": 0 is past the limit (0.01 to 3600)"},
        {R"("bursts": [{"time": -1, "count": 5}])", "burst \"time\": -1 is past the limit"},
        {R"("bursts": [{"time": 0, "count": 1e10}])", "burst \"count\": expected a whole number"},
        {R"("startSize": [0, 1e30])", "ParticleSystem.startSize: [0, 1e+30] is past the limit (0 to 10000)"},
        {R"("startSize": -2)", "ParticleSystem.startSize: [-2, -2] is past the limit"},
        {R"("startLifetime": 1e39)", "ParticleSystem.startLifetime: 1e+39 is out of range"},
        {R"("duration": 0)", "ParticleSystem.duration: 0 is past the limit (0.01 to 3600)"},
        {R"("radius": 1e20)", "ParticleSystem.radius: 1e+20 is past the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        World w;
        Json scene = Json::parse(std::string(R"({"objects": [{"name": "Thing", "components": [{"type": "ParticleSystem", )") +
                                 c.fields + "}]}]}");
        std::vector<std::string> errors;
        EXPECT_FALSE(SceneLoader::LoadJson(w, scene, "bad.json", errors));
        // Exactly one error, even for the burst whose cycles and interval are both bad: cycles is
        // reported and the interval is not.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        // A refused scene leaves nothing behind, not even the object that held the bad component.
        EXPECT_EQ(w.scene().objectCount(), 0u);
    }
    // The limits themselves load.
    World w;
    // The bounds are inclusive, and each field is judged alone: 1000 cycles 0.01 apart span about
    // 10 seconds, far longer than the duration of 0.01, and still load.
    Json scene = Json::parse(R"({"objects": [{"name": "Thing", "components": [{"type": "ParticleSystem",
        "maxParticles": 100000, "rateOverTime": 10000, "startSize": [0, 10000], "duration": 0.01,
        "bursts": [{"time": 0, "count": 10000, "cycles": 1000, "interval": 0.01}]}]}]})");
    std::vector<std::string> errors;
    EXPECT_TRUE(SceneLoader::LoadJson(w, scene, "ok.json", errors)) << (errors.empty() ? "" : errors[0]);
}

TEST_F(AssetDir, SceneAssetListsMayCarryMaterialFiles) {
    Write("mats.json", R"({"materials": {"Red": {"shader": "Unlit", "properties": {"_Color": "#FF0000"}}}})");
    Json scene = Json::parse(R"({"assets": ["mats.json"], "objects": [
        {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Cube", "materials": ["Red"]}]}]})");
    std::vector<std::string> errors;
    // No scene.json is written; the scene is already parsed and only its path is passed. That path
    // lies in the asset directory, so "mats.json" sits both beside the scene and at the root of
    // the assets.
    ASSERT_TRUE(SceneLoader::LoadJson(world, scene, (dir / "scene.json").string(), errors))
        << (errors.empty() ? "" : errors[0]);
    auto* r = world.scene().Find("Box")->GetComponent<MeshRenderer>();
    // There is no materials/Red.json, so "Red" can only have come from the list in mats.json.
    EXPECT_EQ(r->sharedMaterial()->shader()->name(), "Unlit");
    EXPECT_EQ(r->sharedMaterial()->GetColor("_Color"), Color(1, 0, 0, 1));
}

// Uses no fixture, so it reads the demo scene from the directory in force outside AssetDir and has
// to register the types itself. It checks only that the file loads and has a main camera,
// particles and a trail, which leaves the scene free to be edited.
TEST(RenderDemoScene, LoadsFromTheAssetDirectory) {
    RegisterRenderTypes();
    World world;
    std::vector<std::string> errors;
    std::string path = Assets::Directory() + "/scenes/RenderDemo.json";
    ASSERT_TRUE(SceneLoader::LoadFile(world, path, errors)) << (errors.empty() ? path : errors[0]);
    EXPECT_NE(Camera::main(), nullptr);
    std::vector<ParticleSystem*> fx;
    world.scene().FindObjectsOfType<ParticleSystem>(fx);
    EXPECT_FALSE(fx.empty());
    EXPECT_NE(world.scene().FindObjectOfType<TrailRenderer>(), nullptr);
}

}  // namespace
