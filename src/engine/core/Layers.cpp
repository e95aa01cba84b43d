/*
 * Maps layer names to their fixed numbers and turns layers and masks into JSON and back. One table
 * serves the lookups, the saved form and the error text, so a name added there appears in them
 * together. Loading reports bad input by throwing LoadError, while GetMask skips unknown names
 * silently.
 */
#include "engine/core/Layers.h"

#include <array>
#include <string>

namespace engine {

namespace {
// Numbers are fixed: stage data stores them and physics masks are built from them.
const std::array<const char*, kLayerCount>& Names() {
    static const std::array<const char*, kLayerCount> names = [] {
        std::array<const char*, kLayerCount> n{};
        // Unlisted slots hold an empty string rather than null, so the first character can be
        // tested without a null check.
        n.fill("");
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "Player";
        n[9] = "Monster";
        n[10] = "Obstacle";
        n[11] = "PrisonForGolem";
        n[12] = "Bridge";
        return n;
    }();
    return names;
}

std::string ExpectedLayer() {
    std::string s = "expected a layer name (";
    bool first = true;
    for (const char* n : Names()) {
        if (!*n) continue;
        if (!first) s += " ";
        s += "\"" + std::string(n) + "\"";
        first = false;
    }
    return s + ") or a layer number 0..31";
}
}  // namespace

int LayerFromName(std::string_view name) {
    // Without this, an empty name would match the first unnamed slot, layer 3.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (name == Names()[i]) return i;
    return -1;
}

const char* LayerName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return "";
    return Names()[layer];
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (std::string_view n : names) {
        int l = LayerFromName(n);
        // The literal is unsigned so that layer 31 can be shifted into the top bit. "Player" and
        // "Bridge" give bits 8 and 12, 0x1100.
        if (l >= 0) m.bits |= 1u << l;
    }
    return m;
}

int LoadLayer(const Json& j) {
    if (j.is_string()) {
        int l = LayerFromName(j.get<std::string>());
        if (l < 0) throw LoadError(ExpectedLayer());
        return l;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        if (v < 0 || v >= kLayerCount) throw LoadError(ExpectedLayer());
        return int(v);
    }
    throw LoadError(ExpectedLayer());
}

Json FieldCodec<LayerMask>::Save(const LayerMask& m) {
    Json a = Json::array();
    for (int i = 0; i < kLayerCount; ++i) {
        if (!m.Contains(i)) continue;
        // Unnamed layers are written as numbers so they survive a reload: bits 3 and 8 become [3,
        // "Player"].
        if (*LayerName(i)) a.push_back(LayerName(i));
        else a.push_back(i);
    }
    return a;
}

void FieldCodec<LayerMask>::Load(const Json& j, LayerMask& m, LoadContext&) {
    // A bare number is the mask itself, but a number inside a list is a layer: 8 selects layer 3,
    // [8] selects layer 8.
    if (j.is_number_unsigned()) {
        if (j.get<unsigned long long>() > 0xffffffffull) throw LoadError("expected a mask of 32 bits");
        m.bits = std::uint32_t(j.get<unsigned long long>());
        return;
    }
    if (!j.is_array()) throw LoadError("expected a list of layer names or a mask number");
    // Collected in a local, so a bad element leaves the caller's mask unchanged.
    LayerMask r;
    for (std::size_t i = 0; i < j.size(); ++i) {
        try {
            r.bits |= 1u << LoadLayer(j[i]);
        } catch (const LoadError& e) {
            throw LoadError("element " + std::to_string(i) + ": " + e.what());
        }
    }
    m = r;
}

}  // namespace engine
