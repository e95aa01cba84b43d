#pragma once
// application/x-www-form-urlencoded bodies: every name and value percent-escaped, joined by & and =.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

std::string EscapeFormComponent(std::string_view text);
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace engine::net
