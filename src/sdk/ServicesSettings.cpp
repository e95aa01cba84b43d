#include "engine/core/WorldLocal.h"
#include "sdk/ServicesSettings.h"

#include <cctype>
#include <filesystem>

#include "engine/platform/ExternalFile.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFile.h"

namespace sdk {

namespace {

// A settings file holds a few dozen short values; anything near this size is not one.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// The kind picks both the test in Accept and the wording in Expectation, so a new kind needs a
// case in each. Without one in Accept, ok stays false and the value is refused.
enum class Kind {
    Text,      // any text
    Host,      // a host name or address, no scheme, path or port
    Url,       // empty, or an http:// or https:// URL
    FileOrUrl, // empty, an http(s) URL, or a file path (relative to the settings file)
    Digits,    // a text of decimal digits
    Seconds,   // a number above 0 and at most 300
    Flag,      // true or false
    Interval,  // a number of seconds of 0 or more, at most a day
    Fraction,  // a number from 0 to 1
};

struct KeyInfo {
    const char* key;
    Kind kind;
};

// Every key of the services settings.
const KeyInfo kKeys[] = {
    {"app.package_name", Kind::Text},
    {"facebook.app_id", Kind::Digits},
    {"facebook.event_sink", Kind::Url},
    {"remote_settings.source", Kind::FileOrUrl},
    {"remote_settings.timeout_seconds", Kind::Seconds},
    {"access_report.production_host", Kind::Host},
    {"access_report.development_host", Kind::Host},
    {"access_report.timeout_seconds", Kind::Seconds},
    // Advertising: the account's SDK key and ad units are texts here; their own formats are
    // checked by the ad settings, which keep advertising off when one is wrong.
    {"ads.enabled", Kind::Flag},
    {"ads.sdk_key", Kind::Text},
    {"ads.interstitial_unit", Kind::Text},
    {"ads.rewarded_unit", Kind::Text},
    {"ads.banner_unit", Kind::Text},
    {"ads.interval", Kind::Interval},
    {"ads.desktop_load_latency_seconds", Kind::Seconds},
    {"ads.desktop_failure_rate", Kind::Fraction},
};

// Compares whole keys, so a section name such as "ads" gives null; Flatten and Accept both rely on
// that.
const KeyInfo* Find(std::string_view key) {
    for (const KeyInfo& k : kKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// The scheme must open the text in lower case, and a space, control character or DEL anywhere
// refuses it.
bool IsUrl(const std::string& s) {
    if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7f) return false;
    return s.find("://") + 3 < s.size();
}

// 253 characters is the longest a DNS name can be in text form. Only a bracketed address may hold
// colons, so "host:80" is refused.
bool IsHost(const std::string& s) {
    if (s.empty() || s.size() > 253) return false;
    if (s.front() == '[' && s.back() == ']') {  // IPv6 literal
        for (std::size_t i = 1; i + 1 < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i])) && s[i] != ':') return false;
        return s.size() > 2;
    }
    // Read as unsigned char because isalnum is undefined for the negative values a plain char can
    // give for non-ASCII bytes.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '-') return false;
    return s.front() != '-' && s.front() != '.';
}

const char* Expectation(Kind k) {
    switch (k) {
    case Kind::Text: return "a text";
    case Kind::Host: return "a host name or address (no scheme, port or path)";
    case Kind::Url: return "an http:// or https:// URL, or \"\"";
    case Kind::FileOrUrl: return "an http:// or https:// URL, a file path, or \"\"";
    case Kind::Digits: return "a text of digits";
    case Kind::Seconds: return "a number of seconds above 0 and at most 300";
    case Kind::Flag: return "true or false";
    case Kind::Interval: return "a number of seconds from 0 to 86400";
    case Kind::Fraction: return "a number from 0 to 1";
    }
    return "a value";
}

// What is wrong with a value that has the wrong form, in a few words. Texts are described,
// never quoted (some are account identifiers); a number is named with its value.
std::string Problem(Kind k, const engine::Json& value) {
    if (value.is_number()) {
        switch (k) {
        case Kind::Seconds:
        case Kind::Interval:
        case Kind::Fraction: return "got " + value.dump();
        default: return "got a number";
        }
    }
    if (!value.is_string()) return std::string("got ") + engine::JsonFile::KindOf(value);
    const std::string& s = value.get_ref<const std::string&>();
    if (s.empty()) return "got an empty text";
    auto hasControl = [&] {
        for (unsigned char c : s)
            if (c <= ' ' || c == 0x7f) return true;
        return false;
    };
    switch (k) {
    case Kind::Host:
        if (s.find("://") != std::string::npos) return "got a text with a scheme";
        if (s.find('/') != std::string::npos) return "got a text with a path";
        if (s.find(':') != std::string::npos) return "got a text with a port";
        if (s.size() > 253) return "got a text of " + std::to_string(s.size()) + " characters (a host name has at most 253)";
        return "got a text with characters a host name cannot hold";
    case Kind::Url:
    case Kind::FileOrUrl:
        if (s.rfind("http://", 0) != 0 && s.rfind("https://", 0) != 0) return "got a URL that is not http or https";
        if (hasControl()) return "got a URL with spaces or control characters";
        return "got a URL without a host";
    case Kind::Digits: return "got a text with characters other than digits";
    default: return "got a text";
    }
}

// Walks nested objects into dotted keys (the file's nesting is checked before it is parsed).
void Flatten(const engine::Json& j, const std::string& prefix, std::vector<std::pair<std::string, const engine::Json*>>& out) {
    // {"ads": {"interval": 45}} gives the entry "ads.interval" with 45; the dotted key written
    // directly at the top level gives the same. An empty section adds nothing.
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        // A known key is not walked into even when it holds an object, so Accept reports the wrong
        // form under that key and not under unknown names below it.
        if (it->is_object() && !Find(key)) Flatten(*it, key, out);
        else out.emplace_back(key, &*it);
    }
}

}  // namespace

namespace {
// Loaded at start-up, before the first world; each world starts from a copy.
engine::WorldSetting<ServicesSettings> g_current;
}  // namespace

ServicesSettings& ServicesSettings::Current() { return g_current.get(); }

std::vector<std::string> ServicesSettings::Keys() {
    std::vector<std::string> keys;
    for (const KeyInfo& k : kKeys) keys.emplace_back(k.key);
    return keys;
}

void ServicesSettings::Clear() { values_ = engine::Json::object(); }

void ServicesSettings::Load(const std::vector<Source>& sources) {
    // Clearing first keeps a reload from holding on to a key that the new sources no longer set.
    Clear();
    for (const Source& s : sources) LoadFile(s.path, s.required);
}

void ServicesSettings::LoadFile(const std::string& path, bool required) {
    std::string text, error;
    switch (engine::platform::ReadExternalFile(path, kMaxFileBytes, text, error)) {
    case engine::platform::ReadStatus::Ok: LoadText(text, path); return;
    case engine::platform::ReadStatus::Missing:
        if (required) engine::log::Warning("services settings " + error + "; the services run on the defaults");
        return;
    default:
        // The file is there but is no settings file: said even for the optional layer.
        engine::log::Warning("services settings " + error + "; the file is ignored");
        return;
    }
}

void ServicesSettings::LoadText(const std::string& text, const std::string& fileName) {
    engine::Json layer;
    std::string error;
    if (!engine::platform::CheckJsonNesting(text, fileName, error) ||
        !engine::JsonFile::Parse(text, fileName, layer, error)) {
        engine::log::Warning("services settings " + error + "; the file is ignored");
        return;
    }
    if (!layer.is_object()) {
        engine::log::Warning("services settings " + fileName + ": expected an object of sections, got " +
                             engine::JsonFile::KindOf(layer) + "; the file is ignored");
        return;
    }
    Apply(layer, fileName);
}

void ServicesSettings::Apply(const engine::Json& layer, const std::string& fileName) {
    std::vector<std::pair<std::string, const engine::Json*>> entries;
    Flatten(layer, "", entries);
    for (const auto& [key, value] : entries) {
        std::string why;
        if (!Accept(key, *value, fileName, why))
            engine::log::Warning("services settings " + fileName + ": key \"" + engine::log::Clip(key) + "\" " + why);
    }
}

bool ServicesSettings::Accept(std::string_view key, const engine::Json& value, const std::string& fileName,
                              std::string& why) {
    const KeyInfo* info = Find(key);
    if (!info) {
        why = "is not a services setting; it is ignored";
        return false;
    }
    bool ok = false;
    engine::Json stored = value;
    switch (info->kind) {
    case Kind::Text: ok = value.is_string(); break;
    case Kind::Host: ok = value.is_string() && IsHost(value.get<std::string>()); break;
    case Kind::Url: ok = value.is_string() && (value.get<std::string>().empty() || IsUrl(value.get<std::string>())); break;
    case Kind::FileOrUrl:
        ok = value.is_string();
        if (ok) {
            const std::string s = value.get<std::string>();
            if (s.find("://") != std::string::npos) {
                ok = IsUrl(s);
            } else if (!s.empty()) {
                // A file named relative to the settings file that names it.
                std::filesystem::path p(s);
                if (p.is_relative() && !fileName.empty())
                    p = std::filesystem::path(fileName).parent_path() / p;
                stored = p.lexically_normal().string();
            }
        }
        break;
    case Kind::Digits:
        ok = value.is_string() && !value.get<std::string>().empty();
        if (ok)
            for (unsigned char c : value.get<std::string>()) ok = ok && std::isdigit(c);
        break;
    case Kind::Seconds: ok = value.is_number() && value.get<double>() > 0.0 && value.get<double>() <= 300.0; break;
    case Kind::Flag: ok = value.is_boolean(); break;
    case Kind::Interval: ok = value.is_number() && value.get<double>() >= 0.0 && value.get<double>() <= 86400.0; break;
    case Kind::Fraction: ok = value.is_number() && value.get<double>() >= 0.0 && value.get<double>() <= 1.0; break;
    }
    if (!ok) {
        why = std::string("expects ") + Expectation(info->kind) + ", " + Problem(info->kind, value) +
              "; the earlier value stays";
        return false;
    }
    values_[std::string(key)] = stored;
    return true;
}

bool ServicesSettings::Set(std::string_view key, const engine::Json& value) {
    std::string why;
    if (Accept(key, value, "", why)) return true;
    engine::log::Warning("services settings: key \"" + engine::log::Clip(key) + "\" " + why);
    return false;
}

// True also for a stored empty text, which Text alone cannot tell from an unset key.
bool ServicesSettings::Has(std::string_view key) const { return values_.contains(std::string(key)); }

// A value of another type reads as unset: with 45 stored, Text("ads.interval") is empty.
std::string ServicesSettings::Text(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double ServicesSettings::Number(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool ServicesSettings::Bool(std::string_view key) const {
    auto it = values_.find(std::string(key));
    return it != values_.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace sdk
