#pragma once
// The publisher's list of cross-promotions: for each, a label, the store links of both
// platforms and the promotional clip. A data asset, read from the application's resources.
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "flow/VideoAndUrl.h"

namespace Orvane {

class CPVideoList {
public:
    static constexpr const char* kTypeName = "Orvane.CPVideoList";

    std::vector<VideoAndUrl> list;

    // androidUrl when a_isAndroid, else iosUrl; empty for an index outside the list.
    std::string getUrl(int index, bool isAndroid) const;

    // Where the application's resources are (<dir>/<name>.json).
    static void SetResourceDirectory(std::string dir);
    static const std::string& ResourceDirectory();
    // The resource of that name, loaded once and kept. Null when it is missing, broken, or
    // names another type in its "type" key; `error` then says which and why.
    static CPVideoList* LoadResource(const std::string& name, std::string& error);
    // Reads a list from parsed content (`file` names it in messages).
    static bool FromJson(const engine::Json& j, const std::string& file, CPVideoList& out, std::string& error);
};

}  // namespace Orvane

// Scene files name a list resource by name ("VideoList"), or null.
template <> struct engine::FieldCodec<Orvane::CPVideoList*> {
    static Json Save(const Orvane::CPVideoList* v);
    static void Load(const Json& j, Orvane::CPVideoList*& v, LoadContext& ctx);
};
