// The application menu on GTK: one menu bar per labelled window, built from the one
// installed menu, the web view below it. Its actions act on the window the bar
// belongs to (the active one when a person uses it) and send nothing to the page.
#include <errno.h>

#include <memory>
#include <string_view>
#include <utility>

#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {

namespace {

// What one window's bar acts on; owned by the window (freed with it).
struct BarTarget {
  GtkBackend* backend;
  GtkWindow* window;
  WebKitWebView* view;
  // The editing shortcuts: the page's text fields take them first.
  std::vector<std::pair<guint, GdkModifierType>> page_first;
};

struct ItemAction {
  BarTarget* target;
  const ArrangedItem* item;  // in the backend's installed menu, which outlives every bar
};

using ActionFn = void (*)(const ItemAction&);

void edit(const ItemAction& a, const char* command) { webkit_web_view_execute_editing_command(a.target->view, command); }

void show_about(const ItemAction& a) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  if (const auto& details = a.item->about) {
    if (details->name) gtk_about_dialog_set_program_name(about, details->name->c_str());
    if (details->version) gtk_about_dialog_set_version(about, details->version->c_str());
    if (details->copyright) gtk_about_dialog_set_copyright(about, details->copyright->c_str());
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), a.target->window);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_window_present(GTK_WINDOW(dialog));
}

bool window_state_has(GtkWindow* window, GdkWindowState flag) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & flag);
}

// The backend's action names (menu_arrangement.cpp's Linux table).
constexpr std::pair<std::string_view, ActionFn> kActions[] = {
    {"undo", [](const ItemAction& a) { edit(a, WEBKIT_EDITING_COMMAND_UNDO); }},
    {"redo", [](const ItemAction& a) { edit(a, WEBKIT_EDITING_COMMAND_REDO); }},
    {"cut", [](const ItemAction& a) { edit(a, WEBKIT_EDITING_COMMAND_CUT); }},
    {"copy", [](const ItemAction& a) { edit(a, WEBKIT_EDITING_COMMAND_COPY); }},
    {"paste", [](const ItemAction& a) { edit(a, WEBKIT_EDITING_COMMAND_PASTE); }},
    {"select-all", [](const ItemAction& a) { edit(a, WEBKIT_EDITING_COMMAND_SELECT_ALL); }},
    {"minimize", [](const ItemAction& a) { gtk_window_iconify(a.target->window); }},
    {"zoom", [](const ItemAction& a) {
       if (gtk_window_is_maximized(a.target->window)) gtk_window_unmaximize(a.target->window);
       else gtk_window_maximize(a.target->window);
     }},
    {"toggle-fullscreen", [](const ItemAction& a) {
       if (window_state_has(a.target->window, GDK_WINDOW_STATE_FULLSCREEN)) gtk_window_unfullscreen(a.target->window);
       else gtk_window_fullscreen(a.target->window);
     }},
    // As the close button: the delete notice first, then the window ends.
    {"close-window", [](const ItemAction& a) { gtk_window_close(a.target->window); }},
    {"quit", [](const ItemAction& a) { a.target->backend->quit_app(); }},
    {"about", show_about},
};

constexpr std::string_view kEditActions[] = {"undo", "redo", "cut", "copy", "paste", "select-all"};

ActionFn action_fn(std::string_view name) {
  for (const auto& [action, fn] : kActions) {
    if (action == name) return fn;
  }
  return nullptr;
}

GdkModifierType modifier_mask(unsigned modifiers) {
  unsigned mask = 0;
  if (modifiers & kShift) mask |= GDK_SHIFT_MASK;
  if (modifiers & kControl) mask |= GDK_CONTROL_MASK;
  if (modifiers & kOption) mask |= GDK_MOD1_MASK;
  if (modifiers & kCommand) mask |= GDK_META_MASK;
  return GdkModifierType(mask);
}

// Editing keys go to the focused web view first, so that its text fields keep them
// (undo in a field is the field's own); only what the page leaves reaches the bar.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto* target = static_cast<BarTarget*>(data);
  GtkWindow* window = GTK_WINDOW(widget);
  GtkWidget* focus = gtk_window_get_focus(window);
  if (!focus || !WEBKIT_IS_WEB_VIEW(focus)) return FALSE;
  guint key = gdk_keyval_to_lower(event->keyval);
  auto mods = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
  for (const auto& [k, m] : target->page_first) {
    if (k == key && m == mods) {
      if (gtk_window_propagate_key_event(window, event)) return TRUE;
      return gtk_window_activate_key(window, event);
    }
  }
  return FALSE;
}

GtkWidget* make_item(BarTarget* target, const ArrangedItem& item, GtkAccelGroup* accel) {
  if (item.role == MenuRole::Separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = gtk_menu_item_new_with_label(item.title.c_str());
  if (action_fn(item.action)) {
    auto* action = new ItemAction{target, &item};
    g_signal_connect_data(widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                            auto* a = static_cast<ItemAction*>(data);
                            action_fn(a->item->action)(*a);
                          }),
                          action, [](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); },
                          GConnectFlags(0));
  }
  if (item.shortcut) {
    guint key = gdk_keyval_from_name(std::string(item.shortcut->key).c_str());
    GdkModifierType mods = modifier_mask(item.shortcut->modifiers);
    if (key != GDK_KEY_VoidSymbol) {
      gtk_widget_add_accelerator(widget, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
      for (std::string_view edit_action : kEditActions) {
        if (item.action == edit_action) target->page_first.emplace_back(gdk_keyval_to_lower(key), mods);
      }
    }
  }
  return widget;
}

}  // namespace

void GtkBackend::install_app_menu(ArrangedMenu menu, std::function<void()> quit) {
  app_menu_ = std::make_unique<ArrangedMenu>(std::move(menu));
  quit_app_ = std::move(quit);
}

std::string GtkBackend::application_name() {
  // The name the desktop shows for the program; the program's own name when none
  // was given.
  if (const char* name = g_get_application_name()) return name;
  return program_invocation_short_name ? program_invocation_short_name : "";
}

void GtkBackend::quit_app() {
  if (quit_app_) quit_app_();
}

GtkWidget* with_menu_bar(GtkBackend& backend, GtkWindow* window, WebKitWebView* view) {
  const ArrangedMenu* menu = backend.app_menu();
  if (!menu) return GTK_WIDGET(view);
  auto* target = new BarTarget{&backend, window, view, {}};
  g_object_set_data_full(G_OBJECT(window), "appshell-menu-bar", target,
                         [](gpointer data) { delete static_cast<BarTarget*>(data); });
  GtkAccelGroup* accel = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accel);
  g_object_unref(accel);

  GtkWidget* bar = gtk_menu_bar_new();
  for (const ArrangedSubmenu& submenu : menu->submenus) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.title.c_str());
    GtkWidget* items = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(items), accel);
    for (const ArrangedItem& item : submenu.items) {
      gtk_menu_shell_append(GTK_MENU_SHELL(items), make_item(target, item, accel));
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
    gtk_widget_set_sensitive(top, submenu.enabled);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), target);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_widget_show_all(bar);
  gtk_widget_show(box);
  return box;
}

}  // namespace appshell::windowshell::gtk
