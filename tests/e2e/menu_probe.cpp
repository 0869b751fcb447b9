/*
 * Answers end-to-end probe requests about the GTK menu bar and related state of the running app.
 * answer_menu_probe chooses a handler by path. The handlers find the menu bar by walking from the
 * "main" web view's toplevel window, describe the bar as JSON, activate an item found by submenu
 * and label, list visible about dialogs, or start one of a few X tools through GSubprocess and
 * answer once it ends. Each handled path answers through the responder once; false means the path
 * is not one of these.
 */
#include "tests/e2e/menu_probe.h"

#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <vector>

#include "tests/e2e/probe_answer.h"
#include "windowshell/gtk/testing_access.h"

namespace appshell::e2e {

namespace {

using nlohmann::json;

// Searches depth-first, and once *found is set every later call returns at once. The callback
// lambda captures nothing, so it converts to the plain function pointer gtk_container_foreach
// takes.
void find_menu_bar(GtkWidget* widget, GtkWidget** found) {
  if (*found) return;
  if (GTK_IS_MENU_BAR(widget)) {
    *found = widget;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_foreach(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) {
      find_menu_bar(child, static_cast<GtkWidget**>(data));
    }, found);
  }
}

// Returns null when there is no "main" web view, no widget for it, or no menu bar under its
// toplevel.
GtkWidget* main_menu_bar(windowshell::App& app) {
  auto main = app.webview("main");
  if (!main) return nullptr;
  GtkWidget* view = GTK_WIDGET(windowshell::gtk::web_view_of(*main));
  GtkWidget* top = view ? gtk_widget_get_toplevel(view) : nullptr;
  GtkWidget* bar = nullptr;
  if (top) find_menu_bar(top, &bar);
  return bar;
}

// The returned list belongs to the caller, but its widgets are not referenced, so only the list
// itself is freed.
std::vector<GtkWidget*> children(GtkWidget* shell) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* item = list; item; item = item->next) out.push_back(GTK_WIDGET(item->data));
  g_list_free(list);
  return out;
}

// GTK returns null for an item with no label, and building a std::string from null is undefined,
// hence the empty string.
std::string label_of(GtkWidget* item) {
  const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
  return text ? text : "";
}

// The shortcut bound to the item's activation, as the bar shows it ("Ctrl+W").
std::string shortcut_of(GtkWidget* item) {
  std::string out;
  // The closure list is newly allocated and freed below. The loop stops at the first closure that
  // an accel group binds to a key.
  GList* closures = gtk_widget_list_accel_closures(item);
  for (GList* c = closures; c && out.empty(); c = c->next) {
    auto* closure = static_cast<GClosure*>(c->data);
    GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
    // The predicate selects the entry whose closure is this very one, so the key found is the one
    // bound to this item.
    GtkAccelKey* key = group ? gtk_accel_group_find(group, [](GtkAccelKey*, GClosure* found, gpointer wanted) {
      return static_cast<gboolean>(found == wanted);
    }, closure) : nullptr;
    if (!key) continue;
    char* text = gtk_accelerator_get_label(key->accel_key, key->accel_mods);
    out = text;
    g_free(text);
  }
  g_list_free(closures);
  return out;
}

// Produces one object per top-level entry with its title, sensitivity and items. Separators appear
// as "-" and other items as [label, shortcut]; an entry without a submenu has an empty item list.
json describe_bar(GtkWidget* bar) {
  json out = json::array();
  for (GtkWidget* top : children(bar)) {
    json items = json::array();
    if (GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top))) {
      for (GtkWidget* item : children(menu)) {
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) items.push_back("-");
        else items.push_back(json::array({label_of(item), shortcut_of(item)}));
      }
    }
    out.push_back({{"title", label_of(top)}, {"enabled", gtk_widget_get_sensitive(top) != FALSE}, {"items", items}});
  }
  return out;
}

// Only the first top-level entry with the submenu label is searched. If it has no submenu the
// result is null, even when a later entry shares the label.
GtkWidget* find_item(GtkWidget* bar, const std::string& submenu, const std::string& title) {
  for (GtkWidget* top : children(bar)) {
    if (label_of(top) != submenu) continue;
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top));
    if (!menu) return nullptr;
    for (GtkWidget* item : children(menu)) {
      if (!GTK_IS_SEPARATOR_MENU_ITEM(item) && label_of(item) == title) return item;
    }
  }
  return nullptr;
}

// Reports only visible about dialogs. Missing strings become JSON null, and "authors" says only
// whether an author list is set.
json about_dialogs() {
  json out = json::array();
  GList* list = gtk_window_list_toplevels();
  for (GList* item = list; item; item = item->next) {
    if (!GTK_IS_ABOUT_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
    auto* about = GTK_ABOUT_DIALOG(item->data);
    auto text = [](const char* s) { return s ? json(s) : json(nullptr); };
    out.push_back({{"name", text(gtk_about_dialog_get_program_name(about))},
                   {"version", text(gtk_about_dialog_get_version(about))},
                   {"copyright", text(gtk_about_dialog_get_copyright(about))},
                   {"authors", gtk_about_dialog_get_authors(about) != nullptr}});
  }
  g_list_free(list);
  return out;
}

// A heap holder that carries the moved responder into the asynchronous callback.
struct ProgramRun {
  windowshell::SchemeResponder responder;
};

// Runs argv[0] (found on the PATH) and answers once it has ended: whether it exited
// with 0, and what it wrote on its output.
void run_program(const std::vector<std::string>& argv, windowshell::SchemeResponder& responder) {
  std::vector<const gchar*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  // Only standard output is piped; standard error is inherited.
  GSubprocess* process = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
  if (!process) {
    responder.respond(answer(500, {{"error", error ? error->message : "the program did not start"}}));
    if (error) g_error_free(error);
    return;
  }
  // From here on the caller's responder has been moved from, and the answer comes from the
  // callback.
  auto* run = new ProgramRun{std::move(responder)};
  g_subprocess_communicate_utf8_async(process, nullptr, nullptr, [](GObject* source, GAsyncResult* result, gpointer data) {
    // Taking ownership here deletes the holder when the callback returns.
    std::unique_ptr<ProgramRun> run(static_cast<ProgramRun*>(data));
    GSubprocess* ended = G_SUBPROCESS(source);
    char* out = nullptr;
    // "exited" is true only when the output was read and the process ended with a successful
    // status.
    const bool read = g_subprocess_communicate_utf8_finish(ended, result, &out, nullptr, nullptr) != FALSE;
    run->responder.respond(answer(200, {{"exited", read && g_subprocess_get_successful(ended) != FALSE},
                                        {"stdout", out ? out : ""}}));
    g_free(out);
    // Drops the reference taken when the process was created.
    g_object_unref(ended);
  }, run);
}

}  // namespace

bool answer_menu_probe(windowshell::App& app, const std::string& path, const std::map<std::string, std::string>& query,
                       windowshell::SchemeResponder& responder) {
  // An absent key gives an empty string; a present value is passed through decoded.
  auto value = [&](const char* key) {
    auto it = query.find(key);
    return it == query.end() ? std::string() : decoded(it->second);
  };
  if (path == "/menubar") {
    GtkWidget* bar = main_menu_bar(app);
    responder.respond(bar ? answer(200, describe_bar(bar)) : answer(404, {{"error", "no menu bar"}}));
    return true;
  }
  if (path == "/menu-activate") {
    GtkWidget* bar = main_menu_bar(app);
    GtkWidget* item = bar ? find_item(bar, value("submenu"), value("item")) : nullptr;
    if (!item) {
      responder.respond(answer(404, {{"error", "no such menu item"}}));
      return true;
    }
    // Answered first: the item may close the window that asked.
    responder.respond(answer(200, {{"activated", value("item")}}));
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return true;
  }
  if (path == "/about") {
    responder.respond(answer(200, about_dialogs()));
    return true;
  }
  // /xdotool always runs xdotool, while /run takes the program from the query. Either way the
  // program must be in the allowed set.
  if (path == "/xdotool" || path == "/run") {
    const std::string program = path == "/xdotool" ? "xdotool" : value("program");
    static const std::set<std::string> allowed = {"xdotool", "xprop", "xwininfo"};
    if (!allowed.contains(program)) {
      responder.respond(answer(400, {{"error", "not a program the probe runs: " + program}}));
      return true;
    }
    std::vector<std::string> argv{program};
    // Arguments are split on single spaces with no quoting. Two spaces in a row give an empty
    // argument, and an empty value gives no arguments.
    gchar** words = g_strsplit(value("args").c_str(), " ", -1);
    for (gchar** w = words; *w; ++w) argv.emplace_back(*w);
    g_strfreev(words);
    run_program(argv, responder);
    return true;
  }
  // False tells the caller that this path was not handled here.
  return false;
}

}  // namespace appshell::e2e
