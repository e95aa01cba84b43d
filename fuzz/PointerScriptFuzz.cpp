// Pointer scripts: any bytes, loaded as a script and, when accepted, applied frame by frame.
#include <cstdint>
#include <string>

#include "engine/core/Input.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/PointerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetStderr(false);
    engine::Json json;
    std::string error;
    if (!engine::JsonFile::Parse(std::string(reinterpret_cast<const char*>(data), size), "p.json", json, error))
        return 0;
    engine::PointerScript script;
    std::vector<std::string> errors;
    if (!script.LoadJson(json, "p.json", errors)) return 0;
    engine::Input input;
    input.screenWidth = 1080;
    input.screenHeight = 1920;
    // Only the frames that hold events: a script may name frame 2^64-1.
    for (const auto& e : script.events()) script.Apply(e.frame, input);
    return 0;
}
