// The built-in window module: queries and setters of the shell's labelled windows.
// Arguments name the window by `label`; without it, the calling page's window.
#include <optional>
#include <type_traits>

#include "context/page_scripts.h"

#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_args.h"
#include "windowshell/command_table.h"
#include "windowshell/monitor_list.h"

namespace appshell::windowshell {

namespace {

using nlohmann::json;

// The label defaults to the calling page's window. Only a text `label` argument replaces it, and a
// `label` of any other type is ignored. Without an app the result is null, which on_window answers
// with "window not found".
std::shared_ptr<Window> target_window(Invocation& inv) {
  const json& args = inv.json_args();
  std::string label = inv.window_label;
  if (args.is_object() && args.contains("label") && args["label"].is_string()) label = args["label"];
  return inv.app ? inv.app->window(label) : nullptr;
}

// Overloads chosen by the type of each Window result; answer<T> needs one for every query's result
// type.
json to_json(const PhysicalPosition& p) { return {{"x", p.x}, {"y", p.y}}; }
json to_json(const PhysicalSize& s) { return {{"width", s.width}, {"height", s.height}}; }
json to_json(const Monitor& m) {
  return {{"name", m.name}, {"position", to_json(m.position)}, {"size", to_json(m.size)},
          {"scaleFactor", m.scale_factor}};
}
// A missing monitor is answered as null.
json to_json(const std::optional<Monitor>& m) { return m ? to_json(*m) : json(nullptr); }
json to_json(bool b) { return b; }
json to_json(double d) { return d; }
json to_json(const std::string& s) { return s; }
json to_json(Theme t) { return theme_text(t); }

// A failed result rejects with its error text, and a successful one resolves with its to_json
// form.
template <typename T>
void answer(Invocation& inv, Result<T> result) {
  if (!result) return inv.call.reject_text(result.error());
  inv.call.resolve(to_json(result.value()));
}
// Setters and actions with no value resolve with null.
void answer(Invocation& inv, Result<void> result) {
  if (!result) return inv.call.reject_text(result.error());
  inv.call.resolve(nullptr);
}

// A window's command, a task: finds the window, then runs `op` on it. Its
// queries and setters run on the main thread themselves.
template <typename Op>
Command on_window(Op op) {
  // Each call finds the window afresh and gives `op` a new Args over the invocation's arguments.
  return {RunOn::Task, [op](Invocation inv) {
            auto window = target_window(inv);
            if (!window) return inv.call.reject_text("window not found");
            answer(inv, op(*window, Args(inv)));
          }};
}

// {x, y} or {"Physical": {x, y}} in physical pixels, {"Logical": {x, y}} in logical ones.
template <typename T>
Result<T> geometry_value(Window& window, const Args& args, const char* a, const char* b) {
  Result<Args> given = args.object("value");
  if (!given) return Error{given.error()};
  json value = given->values();
  // The bare form and the Physical form keep scale 1, so their numbers pass through. Only the
  // Logical form asks the window for its scale factor, and a failure of that query rejects the
  // command.
  double scale = 1;
  // Logical is checked first, so an object holding both keys is read as Logical.
  if (value.contains("Logical")) {
    auto s = window.scale_factor();
    if (!s) return Error{s.error()};
    scale = *s;
    value = value["Logical"];
  } else if (value.contains("Physical")) {
    value = value["Physical"];
  }
  // The unwrapped value must be an object with both keys as numbers. For example, {"Logical":
  // {"x": 10}} is rejected because `y` is missing.
  if (!value.is_object() || !value.contains(a) || !value.contains(b) || !value[a].is_number() ||
      !value[b].is_number()) {
    return args.invalid("value", std::string("expected `") + a + "` and `" + b + "`");
  }
  double va = value[a].get<double>();
  double vb = value[b].get<double>();
  Result<T> out = [&]() -> Result<T> {
    if constexpr (std::is_same_v<T, PhysicalPosition>) {
      // A position may be negative and is converted as given, with the scale that was read.
      return to_physical(LogicalPosition{va, vb}, scale);
    } else {
      // A size is checked after scaling. For example, width -5 at scale 2 gives -10, which is
      // rejected before to_physical is called.
      if (va * scale < 0 || vb * scale < 0) return Error{"a size is not negative"};
      return to_physical(LogicalSize{va, vb}, scale);
    }
  }();
  // A conversion error is reported as an invalid `value`, so the message names the argument.
  if (!out) return args.invalid("value", out.error());
  return out;
}

// A window's command without arguments.
template <typename R>
Command on_window(R (Window::*method)()) {
  // Adapts a Window method with no parameters; the Args are not read.
  return on_window([method](Window& w, const Args&) { return (w.*method)(); });
}

// A command of a notion this platform does not have: it names the platform that has it.
Command elsewhere(std::string text) {
  // Inline: each call is rejected with `text`, and no arguments are read.
  return {RunOn::Inline, [text = std::move(text)](Invocation inv) { inv.call.reject_text(text); }};
}

// A setter of a boolean `value`.
Command set_flag(Result<void> (Window::*setter)(bool)) {
  // A `value` that is missing or not a boolean is rejected before the setter runs.
  return on_window([setter](Window& w, const Args& args) -> Result<void> {
    auto on = args.boolean("value");
    if (!on) return Error{on.error()};
    return (w.*setter)(*on);
  });
}

}  // namespace

Module builtin_window_module() {
  Module module;
  module.name = "window";
  module.commands = {
      {"outer_position", on_window(&Window::outer_position)},
      {"inner_size", on_window(&Window::inner_size)},
      {"outer_size", on_window(&Window::outer_size)},
      {"scale_factor", on_window(&Window::scale_factor)},
      {"title", on_window(&Window::title)},
      {"is_fullscreen", on_window(&Window::is_fullscreen)},
      {"is_minimized", on_window(&Window::is_minimized)},
      {"is_maximized", on_window(&Window::is_maximized)},
      {"is_decorated", on_window(&Window::is_decorated)},
      {"is_resizable", on_window(&Window::is_resizable)},
      {"is_visible", on_window(&Window::is_visible)},
      {"is_focused", on_window(&Window::is_focused)},
      {"current_monitor", on_window(&Window::current_monitor)},
      {"maximize", on_window(&Window::maximize)},
      {"unmaximize", on_window(&Window::unmaximize)},
      {"toggle_maximize", on_window(&Window::toggle_maximize)},
      {"internal_toggle_maximize", on_window([](Window& w, const Args&) -> Result<void> {
         // Only a resizable window zooms, as its title bar's double click would.
         auto resizable = w.is_resizable();
         // If the resizable query fails, the command is rejected. A window that is not resizable
         // resolves with null and is left as it is.
         if (!resizable) return Error{resizable.error()};
         if (!*resizable) return {};
         return w.toggle_maximize();
       })},
      {"minimize", on_window(&Window::minimize)},
      {"unminimize", on_window(&Window::unminimize)},
      {"show", on_window(&Window::show)},
      {"hide", on_window(&Window::hide)},
      {"set_focus", on_window(&Window::set_focus)},
      {"close", on_window(&Window::close)},
      {"set_fullscreen", set_flag(&Window::set_fullscreen)},
      {"set_decorations", set_flag(&Window::set_decorations)},
      {"set_resizable", set_flag(&Window::set_resizable)},
      {"set_title", on_window([](Window& w, const Args& args) -> Result<void> {
         // The title comes from `value`, which must be text.
         auto title = args.string("value");
         if (!title) return Error{title.error()};
         return w.set_title(*title);
       })},
      {"set_position", on_window([](Window& w, const Args& args) -> Result<void> {
         auto p = geometry_value<PhysicalPosition>(w, args, "x", "y");
         if (!p) return Error{p.error()};
         return w.set_position(*p);
       })},
      {"set_size", on_window([](Window& w, const Args& args) -> Result<void> {
         auto s = geometry_value<PhysicalSize>(w, args, "width", "height");
         if (!s) return Error{s.error()};
         return w.set_size(*s);
       })},
      {"available_monitors", {RunOn::Task, [](Invocation inv) {
         // Lists every monitor the app reports, in the order the app gives them, without naming a
         // window.
         json out = json::array();
         for (const Monitor& m : inv.app->monitors()) out.push_back(to_json(m));
         inv.call.resolve(std::move(out));
       }}},
      {"inner_position", on_window(&Window::inner_position)},
      {"is_always_on_top", on_window(&Window::is_always_on_top)},
      {"is_closable", on_window(&Window::is_closable)},
      {"is_maximizable", on_window(&Window::is_maximizable)},
      {"is_minimizable", on_window(&Window::is_minimizable)},
      {"is_enabled", on_window(&Window::is_enabled)},
      {"theme", on_window(&Window::theme)},
      {"get_all_windows", {RunOn::Task, [](Invocation inv) {
         // Only windows whose alive() is true are listed, and by label only.
         json out = json::array();
         for (const auto& window : inv.app->windows()) {
           if (window->alive()) out.push_back(window->label());
         }
         inv.call.resolve(std::move(out));
       }}},
      {"primary_monitor", {RunOn::Task, [](Invocation inv) {
         // With no primary monitor, the answer is null through the optional overload.
         inv.call.resolve(to_json(primary_monitor(inv.app->monitors())));
       }}},
      // {x, y}: a point in physical pixels, as cursor_position answers it.
      {"monitor_from_point", {RunOn::Task, [](Invocation inv) {
         // Both `x` and `y` must be numbers, and the first one that fails rejects the call.
         Args args(inv);
         auto x = args.number("x");
         if (!x) return inv.call.reject_text(x.error());
         auto y = args.number("y");
         if (!y) return inv.call.reject_text(y.error());
         inv.call.resolve(to_json(monitor_from_point(inv.app->monitors(), *x, *y)));
       }}},
      {"cursor_position", {RunOn::Task, [](Invocation inv) { answer(inv, inv.app->cursor_position()); }}},
      {"activity_name", elsewhere("activity_name is only available on Android")},
      {"scene_identifier", elsewhere("scene_identifier is only available on iOS")},
  };
  // The page script is attached only when one named builtin_window is found.
  if (const auto* script = context::find_page_script("builtin_window")) module.page_script = script->text;
  return module;
}

}  // namespace appshell::windowshell
