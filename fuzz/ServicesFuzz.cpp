// Services settings and remote-settings answers: any bytes, read as a settings layer. The nesting
// scan that guards every outside document must never count less deep than the parser reads.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/ExternalFile.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFile.h"
#include "sdk/ServicesSettings.h"

namespace {

// The nesting of a parsed document, walked without recursion.
std::size_t Depth(const engine::Json& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const engine::Json*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [j, d] = stack.back();
        stack.pop_back();
        if (!j->is_structured()) continue;
        if (d + 1 > deepest) deepest = d + 1;
        for (const auto& child : *j) stack.emplace_back(&child, d + 1);
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::log::SetStderr(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    sdk::ServicesSettings settings;
    settings.LoadText(text, "s.json");
    for (const std::string& key : sdk::ServicesSettings::Keys()) (void)settings.Text(key);

    // Only shallow texts are parsed here: the parser itself is iterative, but its result is
    // walked recursively when it is destroyed or compared.
    if (engine::platform::JsonNestingDepth(text) > engine::platform::kMaxJsonDepth) return 0;
    engine::Json j;
    std::string error;
    if (!engine::JsonFile::Parse(text, "s.json", j, error)) return 0;
    if (Depth(j) > engine::platform::JsonNestingDepth(text, ~std::size_t(0))) std::abort();
    return 0;
}
