/*
 * Holds the fixed success page and builds the page as served: page_with_callback copies it and
 * inserts, after each "<head>", a script that fetches /cb on the listener with the page's own
 * location in a Full-Url field, which decide_loopback_request then captures.
 */
#include "shell/loopback/success_page.h"

namespace appshell::shell {
namespace {

constexpr std::string_view kSuccessPage =
    "<html>\n"
    "            <head><title>Authentication Successful</title></head>\n"
    "            <body style=\"font-family: sans-serif; text-align: center; padding-top: 3rem; "
    "background-color: #ffffff; color: #111111;\">\n"
    "                <h2>Authentication Successful</h2>\n"
    "                <p>You can now close this browser tab and return to the app.</p>\n"
    "            </body>\n"
    "            </html>";

constexpr std::string_view kHeadTag = "<head>";

}  // namespace

std::string_view success_page() { return kSuccessPage; }

std::string full_url_callback_script(std::string_view host, std::uint16_t port) {
  std::string script = "<script>fetch(\"http://";
  script += host;
  script += ':';
  script += std::to_string(port);
  script += "/cb\",{headers:{\"Full-Url\":window.location.href}})</script>";
  return script;
}

std::string page_with_callback(std::string_view page, std::string_view host, std::uint16_t port) {
  const std::string script = full_url_callback_script(host, port);
  std::string body;
  body.reserve(page.size() + script.size());
  std::size_t from = 0;
  // Each search starts at the end of the previous tag, so the inserted script is never searched,
  // and a page without "<head>" comes back unchanged.
  for (std::size_t at = page.find(kHeadTag); at != std::string_view::npos;
       at = page.find(kHeadTag, from)) {
    const std::size_t end = at + kHeadTag.size();
    body.append(page.substr(from, end - from));
    body.append(script);
    from = end;
  }
  body.append(page.substr(from));
  return body;
}

}  // namespace appshell::shell
