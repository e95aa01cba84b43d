#pragma once
// Accounts and endpoints of the services (social SDK, remote settings, access report, ads), read
// from settings files and never written in code. Layers, later ones overriding key by key:
//   1. the shipped defaults, <assets>/services.json;
//   2. the player's own, $XDG_CONFIG_HOME/stepback/services.json (optional);
//   3. a file given on the command line (--services FILE).
// A missing, unreadable or broken file (a folder, a pipe, over 1 MB, nested deeper than 64
// levels), or a key with a value of the wrong form, is one warning line naming the file and the
// key; the value of the earlier layer stays. A wrong text is described, never quoted (some are
// account identifiers); a number out of range is named with its value and the range.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace sdk {

class ServicesSettings {
public:
    // The settings of this process.
    static ServicesSettings& Current();

    struct Source {
        std::string path;
        bool required;  // a missing required file is warned about; an optional one is skipped
    };
    // Forgets everything, then reads the layers in order.
    void Load(const std::vector<Source>& sources);
    // One more layer on top (tests, and --services).
    void LoadFile(const std::string& path, bool required);
    // Reads a layer from text; `fileName` names it in warnings.
    void LoadText(const std::string& text, const std::string& fileName);
    void Clear();

    // Values by dotted key ("access_report.development_host"); unknown or unset keys give
    // the empty text, 0 or false. File keys come back resolved against the file that set them.
    std::string Text(std::string_view key) const;
    double Number(std::string_view key) const;
    bool Bool(std::string_view key) const;
    bool Has(std::string_view key) const;

    // Sets one value as if a file had (tests). False, with a warning, when it has the wrong form.
    bool Set(std::string_view key, const engine::Json& value);

    // Every key a settings file may hold.
    static std::vector<std::string> Keys();

private:
    bool Accept(std::string_view key, const engine::Json& value, const std::string& fileName, std::string& why);
    void Apply(const engine::Json& layer, const std::string& fileName);

    engine::Json values_ = engine::Json::object();
};

}  // namespace sdk
