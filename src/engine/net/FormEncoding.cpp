/*
 * Builds a form body from name and value pairs, escaping each part byte by byte before joining
 * them.
 */
#include "engine/net/FormEncoding.h"

namespace engine::net {

std::string EscapeFormComponent(std::string_view text) {
    // RFC 3986 unreserved characters pass; every other byte (UTF-8 included) is %XX.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so bytes above 127 stay positive and c >> 4 remains a valid index into hex.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            // High four bits first: a space (0x20) becomes %20, not a plus sign.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even an empty pair writes "=", so a non-empty out reliably means a field came before.
        // Escaped text holds no raw & or =, which keeps the separators unambiguous.
        if (!out.empty()) out += '&';
        out += EscapeFormComponent(name);
        out += '=';
        out += EscapeFormComponent(value);
    }
    return out;
}

}  // namespace engine::net
