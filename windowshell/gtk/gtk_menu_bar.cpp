// Menus on GTK: one menu bar per labelled window above its web view, built from the
// application's menu or from the window's own, and pop-up menus over a window.
// Standard items act on the window they show in (the active one when a person uses
// them) and send nothing to the page; a page's items report their choice to the core.
#include <errno.h>

#include <memory>
#include <string_view>
#include <utility>

#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {

namespace {

// What the actions of an item act on: the window it shows in and that window's web view.
struct ActionTarget {
  GtkBackend* backend;
  GtkWindow* window;
  WebKitWebView* view;
};

// One labelled window's bar; owned by the window (freed with it).
struct BarTarget {
  ActionTarget target;
  GtkWidget* box;               // holds the bar (when there is one) above the web view
  GtkWidget* bar = nullptr;
  GtkAccelGroup* accel = nullptr;  // the bar's shortcuts, owned by the window
  // The editing shortcuts: the page's text fields take them first.
  std::vector<std::pair<guint, GdkModifierType>> page_first;
  bool own_menu = false;  // given a menu of its own: the application's no longer replaces it
};

// Owned by the item's widget (freed with it).
struct ItemAction {
  ActionTarget target;
  const ArrangedItem* item;  // inside what `keep` holds
  std::shared_ptr<const void> keep;
  std::shared_ptr<const MenuActivation> activated;  // null: nothing hears page items
};

using ActionFn = void (*)(const ItemAction&);

void edit(const ItemAction& a, const char* command) { webkit_web_view_execute_editing_command(a.target.view, command); }

void show_about(const ItemAction& a) {
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* about = GTK_ABOUT_DIALOG(dialog);
  if (const auto& details = a.item->about) {
    if (details->name) gtk_about_dialog_set_program_name(about, details->name->c_str());
    if (details->version) gtk_about_dialog_set_version(about, details->version->c_str());
    if (details->copyright) gtk_about_dialog_set_copyright(about, details->copyright->c_str());
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), a.target.window);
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
    {"minimize", [](const ItemAction& a) { gtk_window_iconify(a.target.window); }},
    {"zoom", [](const ItemAction& a) {
       if (gtk_window_is_maximized(a.target.window)) gtk_window_unmaximize(a.target.window);
       else gtk_window_maximize(a.target.window);
     }},
    {"toggle-fullscreen", [](const ItemAction& a) {
       if (window_state_has(a.target.window, GDK_WINDOW_STATE_FULLSCREEN)) gtk_window_unfullscreen(a.target.window);
       else gtk_window_fullscreen(a.target.window);
     }},
    // As the close button: the delete notice first, then the window ends.
    {"close-window", [](const ItemAction& a) { gtk_window_close(a.target.window); }},
    {"quit", [](const ItemAction& a) { a.target.backend->quit_app(); }},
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

GdkPixbuf* pixbuf_of(const MenuIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* full = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                              static_cast<int>(icon.height), static_cast<int>(icon.width) * 4);
  g_bytes_unref(bytes);
  int size = 16;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
  GdkPixbuf* shown = gdk_pixbuf_scale_simple(full, size, size, GDK_INTERP_BILINEAR);
  g_object_unref(full);
  return shown;
}

GtkWidget* icon_item(const ArrangedItem& item) {
  GtkWidget* widget = gtk_menu_item_new();
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (item.icon) {
    GdkPixbuf* pixbuf = pixbuf_of(*item.icon);
    gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    g_object_unref(pixbuf);
  }
  GtkWidget* label = gtk_accel_label_new(item.title.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), widget);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget), row);
  return widget;
}

void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* a = static_cast<ItemAction*>(data);
  if (a->item->kind == ArrangedKind::Standard) {
    if (ActionFn fn = action_fn(a->item->action)) fn(*a);
  } else if (a->activated && *a->activated) {
    (*a->activated)(a->item->id);
  }
}

struct MenuBuild {
  ActionTarget target;
  std::shared_ptr<const void> keep;
  std::shared_ptr<const MenuActivation> activated;
  GtkAccelGroup* accel;  // null in a pop-up: its shortcuts are the bar's business
  BarTarget* bar;        // null in a pop-up
};

GtkWidget* make_menu(const MenuBuild& build, const std::vector<ArrangedItem>& items);

GtkWidget* make_item(const MenuBuild& build, const ArrangedItem& item) {
  if (item.kind == ArrangedKind::Standard && item.role == MenuRole::Separator) return gtk_separator_menu_item_new();
  GtkWidget* widget = nullptr;
  switch (item.kind) {
    case ArrangedKind::Check:
      widget = gtk_check_menu_item_new_with_label(item.title.c_str());
      // Before the handler: setting the state activates the item.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
      break;
    case ArrangedKind::Icon: widget = icon_item(item); break;
    default: widget = gtk_menu_item_new_with_label(item.title.c_str()); break;
  }
  gtk_widget_set_sensitive(widget, item.enabled);
  if (item.kind == ArrangedKind::Submenu) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), make_menu(build, item.items));
    return widget;
  }
  if (item.kind != ArrangedKind::Standard || action_fn(item.action)) {
    auto* action = new ItemAction{build.target, &item, build.keep, build.activated};
    g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate), action,
                          [](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }, GConnectFlags(0));
  }
  if (item.shortcut && build.accel) {
    guint key = gdk_keyval_from_name(std::string(item.shortcut->key).c_str());
    GdkModifierType mods = modifier_mask(item.shortcut->modifiers);
    if (key != GDK_KEY_VoidSymbol) {
      gtk_widget_add_accelerator(widget, "activate", build.accel, key, mods, GTK_ACCEL_VISIBLE);
      for (std::string_view edit_action : kEditActions) {
        if (item.kind == ArrangedKind::Standard && item.action == edit_action) {
          build.bar->page_first.emplace_back(gdk_keyval_to_lower(key), mods);
        }
      }
    }
  }
  return widget;
}

GtkWidget* make_menu(const MenuBuild& build, const std::vector<ArrangedItem>& items) {
  GtkWidget* menu = gtk_menu_new();
  if (build.accel) gtk_menu_set_accel_group(GTK_MENU(menu), build.accel);
  for (const ArrangedItem& item : items) gtk_menu_shell_append(GTK_MENU_SHELL(menu), make_item(build, item));
  return menu;
}

// Puts `menu` in the window's bar in place of what was there; null leaves no bar.
void show_bar(BarTarget* target, std::shared_ptr<const ArrangedMenu> menu,
              std::shared_ptr<const MenuActivation> activated) {
  if (target->bar) gtk_widget_destroy(target->bar);
  target->bar = nullptr;
  if (target->accel) gtk_window_remove_accel_group(target->target.window, target->accel);
  target->accel = nullptr;
  target->page_first.clear();
  if (!menu) return;

  GtkAccelGroup* accel = gtk_accel_group_new();
  gtk_window_add_accel_group(target->target.window, accel);
  g_object_unref(accel);
  target->accel = accel;
  MenuBuild build{target->target, menu, std::move(activated), accel, target};

  GtkWidget* bar = gtk_menu_bar_new();
  for (const ArrangedSubmenu& submenu : menu->submenus) {
    GtkWidget* top = gtk_menu_item_new_with_label(submenu.title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), make_menu(build, submenu.items));
    gtk_widget_set_sensitive(top, submenu.enabled);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  gtk_box_pack_start(GTK_BOX(target->box), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(target->box), bar, 0);
  gtk_widget_show_all(bar);
  target->bar = bar;
}

BarTarget* bar_of(GtkWindow* window) {
  return static_cast<BarTarget*>(g_object_get_data(G_OBJECT(window), "appshell-menu-bar"));
}

}  // namespace

void GtkBackend::install_app_menu(ArrangedMenu menu, std::function<void()> quit) {
  app_menu_ = std::make_shared<const ArrangedMenu>(std::move(menu));
  app_activation_ = nullptr;
  quit_app_ = std::move(quit);
}

Result<void> GtkBackend::set_app_menu_bar(ArrangedMenu menu, MenuActivation activated) {
  app_menu_ = std::make_shared<const ArrangedMenu>(std::move(menu));
  app_activation_ = std::make_shared<const MenuActivation>(std::move(activated));
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) {
    BarTarget* target = GTK_IS_WINDOW(item->data) ? bar_of(GTK_WINDOW(item->data)) : nullptr;
    if (target && !target->own_menu) show_bar(target, app_menu_, app_activation_);
  }
  g_list_free(toplevels);
  return {};
}

Result<void> GtkBackend::set_window_menu_bar(NativeWindow& window, ArrangedMenu menu, MenuActivation activated) {
  auto* native = dynamic_cast<GtkNativeWindow*>(&window);
  BarTarget* target = native ? bar_of(native->gtk_window()) : nullptr;
  if (!target) return Error{"the window has no place for a menu bar"};
  target->own_menu = true;
  show_bar(target, std::make_shared<const ArrangedMenu>(std::move(menu)),
           std::make_shared<const MenuActivation>(std::move(activated)));
  return {};
}

Result<void> GtkBackend::popup_menu(NativeWindow& window, std::vector<ArrangedItem> items,
                                    std::optional<PhysicalPosition> at, MenuActivation activated) {
  auto* native = dynamic_cast<GtkNativeWindow*>(&window);
  if (!native) return Error{"the window cannot show a pop-up menu"};
  GtkWindow* gtk_window = native->gtk_window();
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(gtk_window));
  if (!surface || !gtk_widget_get_visible(GTK_WIDGET(gtk_window))) return Error{"the window is not shown"};
  auto shown = std::make_shared<const std::vector<ArrangedItem>>(std::move(items));
  MenuBuild build{{this, gtk_window, view_of(&native->webview())}, shown,
                  std::make_shared<const MenuActivation>(std::move(activated)), nullptr, nullptr};
  GtkWidget* menu = make_menu(build, *shown);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(gtk_window), nullptr);
  // Gone once closed; later, for the chosen item is activated after the menu closes.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     g_idle_add([](gpointer data) -> gboolean {
                       gtk_widget_destroy(GTK_WIDGET(data));
                       g_object_unref(data);
                       return G_SOURCE_REMOVE;
                     }, g_object_ref(shell));
                   }), nullptr);
  gtk_widget_show_all(menu);
  if (at) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window));
    GdkRectangle rect{at->x / scale, at->y / scale, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }
  return {};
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
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  auto* target = new BarTarget{{&backend, window, view}, box, nullptr, nullptr, {}, false};
  g_object_set_data_full(G_OBJECT(window), "appshell-menu-bar", target,
                         [](gpointer data) { delete static_cast<BarTarget*>(data); });
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
  show_bar(target, backend.app_menu(), backend.app_activation());
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), target);
  gtk_widget_show(box);
  return box;
}

}  // namespace appshell::windowshell::gtk
