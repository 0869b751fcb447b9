#pragma once
// The address of one release request: the endpoint's text with its placeholders
// replaced, in their percent-encoded form first ("%7B%7Btarget%7D%7D") and then plain
// ("{{target}}"), in the order current_version, target, arch, bundle_type.
#include <string>
#include <string_view>

namespace appshell::shell {

struct AddressWords {
  std::string_view current_version;  // the version's text, encoded here
  std::string_view target;
  std::string_view arch;
  std::string_view bundle_type;
};

// `version` with each byte 0x00-0x1F, 0x7F, "+" and each byte above 0x7F written as
// "%" and two upper-case hexadecimal digits.
std::string encode_version_for_address(std::string_view version);

std::string release_address(std::string_view endpoint, const AddressWords& words);

}  // namespace appshell::shell
