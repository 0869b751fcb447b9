#pragma once
// The page the loopback listener serves to the browser once the sign-in
// provider has redirected it there.
#include <cstdint>
#include <string>
#include <string_view>

namespace appshell::shell {

// The page as configured (378 bytes), before the Full-Url callback script goes in.
std::string_view success_page();

// The script that sends the page's own address back to the listener in the
// "Full-Url" request field.
std::string full_url_callback_script(std::string_view host, std::uint16_t port);

// `page` with full_url_callback_script inserted right after every "<head>".
std::string page_with_callback(std::string_view page, std::string_view host, std::uint16_t port);

}  // namespace appshell::shell
