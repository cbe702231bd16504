#pragma once
#include <string>
#include <string_view>

namespace engine {

// MD5 (RFC 1321) of the bytes of a UTF-8 text, as 32 lowercase hex digits.
std::string Md5Hex(std::string_view text);

}  // namespace engine
