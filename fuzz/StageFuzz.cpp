// Stage files: any bytes as a stage file, placed as the game scene places its stages (a prefab
// of the stages folder next to a copy of the shipped prefabs), built, checked by the stage rules
// and run two frames.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneLoader.h"
#include "flow/StageValidator.h"

namespace {
namespace fs = std::filesystem;

// A private assets folder: the shipped prefabs, and the stage under test in stages/.
const fs::path& Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("stepback-fuzz-stage-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(d, ec);
        fs::create_directories(d / "stages", ec);
        fs::create_directories(d / "scenes", ec);
        fs::copy(fs::path(fuzz::Setup().assets) / "prefabs", d / "prefabs", fs::copy_options::recursive, ec);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Setup();
    const fs::path& dir = Folder();
    if (std::FILE* f = std::fopen((dir / "stages" / "stage.json").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    fuzz::HeadlessWorld w;
    if (!w.platform) {
        fuzz::Explain({"no headless platform"});
        return 0;
    }
    const engine::Json scene = engine::Json::parse(R"({"objects": [{"prefab": "../stages/stage.json"}]})");
    std::vector<std::string> errors;
    if (!engine::SceneLoader::LoadJson(w.world, scene, (dir / "scenes" / "fuzz.json").string(), errors)) {
        fuzz::Explain(errors);
        return 0;
    }
    std::vector<std::string> problems;
    for (engine::Transform* root : w.world.scene().rootTransforms())
        if (root) StageValidator::ValidateStage(root->gameObject(), "fuzz", problems);
    for (int i = 0; i < 2; ++i) w.world.Tick(1.f / 60.f);
    return 0;
}
