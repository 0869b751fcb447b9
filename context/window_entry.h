#pragma once
// One window definition of the configuration; unset options keep the window shell's defaults.
#include <optional>
#include <string>

namespace appshell::context {

struct WindowEntry {
  std::string label = "main";
  std::string url = "index.html";  // a page of the shell's own origin, an asset key without its "/"
  std::string title = "Window";
  double width = 800;
  double height = 600;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool create = true;
  bool dragDropEnabled = true;
  bool zoomHotkeysEnabled = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool focus = true;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnTop = false;
  bool devtools = false;
};

}  // namespace appshell::context
