// Scene and prefab files: any bytes, read as a scene file of the assets folder (so its prefab
// references reach the shipped prefabs), built, checked by the stage rules and run two frames.
#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "flow/StageValidator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const app::Paths& paths = fuzz::Setup();
    engine::Json scene;
    std::string error;
    if (!engine::JsonFile::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", scene, error))
        return 0;
    fuzz::HeadlessWorld w;
    if (!w.platform) {
        fuzz::Explain({"no headless platform"});
        return 0;
    }
    std::vector<std::string> errors;
    if (!engine::SceneLoader::LoadJson(w.world, scene, paths.scenes + "/fuzz.json", errors)) {
        fuzz::Explain(errors);
        return 0;
    }
    (void)StageValidator::Validate(w.world);
    for (int i = 0; i < 2; ++i) w.world.Tick(1.f / 60.f);
    return 0;
}
