// Tray icons on GTK: each one a StatusNotifier item on the session bus, through
// libayatana-appindicator. The library takes pictures by file path (the core writes
// them) and a GtkMenu, which it exports for the desktop's panel; a panel shows that
// menu when the icon is clicked, and the item a person chooses there comes back as
// the GtkMenuItem's "activate". The library offers no click of the icon itself.
// Without a StatusNotifier host the library waits for one (and falls back to the
// older system-tray protocol); without a session bus no icon is made.
#include <libayatana-appindicator/app-indicator.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {

namespace {

// The largest picture side taken: tray pictures are small, and a bigger file would
// only cost memory while it is decoded.
constexpr int kMaxPictureSide = 1024;

class GtkTray;

// What one menu item's "activate" needs; freed with the item's handler.
struct ChosenItem {
  GtkTray* tray;
  std::string item_id;
};

class GtkTray final : public NativeTray {
 public:
  GtkTray(AppIndicator* indicator, std::string id, TrayCallbacks callbacks)
      : indicator_(indicator), id_(std::move(id)), callbacks_(std::move(callbacks)) {
    connection_handler_ = g_signal_connect(indicator_, "connection-changed", G_CALLBACK(on_connection), this);
    // The library exports an item to the bus only once it has a menu.
    set_menu(nullptr);
  }

  ~GtkTray() override {
    g_signal_handler_disconnect(indicator_, connection_handler_);
    drop_menu();
    g_object_unref(indicator_);
  }

  Result<void> set_icon(const std::string& path) override {
    icon_ = path;
    app_indicator_set_icon_full(indicator_, icon_.c_str(), tooltip_.c_str());
    return {};
  }

  Result<void> set_menu(const std::vector<ArrangedItem>* items) override {
    GtkWidget* built = build_tray_menu(items);
    app_indicator_set_menu(indicator_, GTK_MENU(built));
    drop_menu();
    menu_ = built;
    return {};
  }

  // The StatusNotifier items of this library carry no tooltip; the text becomes the
  // description of the icon's picture, which is what screen readers and panels show.
  Result<void> set_tooltip(const std::optional<std::string>& tooltip) override {
    tooltip_ = tooltip.value_or("");
    app_indicator_set_icon_full(indicator_, icon_.c_str(), tooltip_.c_str());
    return {};
  }

  // The item's title, and the label that panels show beside the icon.
  Result<void> set_title(const std::optional<std::string>& title) override {
    const std::string text = title.value_or("");
    app_indicator_set_title(indicator_, text.c_str());
    app_indicator_set_label(indicator_, text.c_str(), "");
    return {};
  }

  Result<void> set_visible(bool visible) override {
    app_indicator_set_status(indicator_, visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    return {};
  }

  void chosen(const std::string& item_id) const {
    if (callbacks_.menu_item_chosen) callbacks_.menu_item_chosen(item_id);
  }

 private:
  static void on_connection(AppIndicator*, gboolean connected, gpointer self) {
    if (connected) return;
    std::fprintf(stderr,
                 "tray icon \"%s\": no StatusNotifier host on the session bus; the icon shows once one starts\n",
                 static_cast<GtkTray*>(self)->id_.c_str());
  }

  // The GtkMenu of `items`, submenus nested; an empty one for null. Every chosen item
  // is reported: a tray menu belongs to no window, so standard items run no action of
  // their own here.
  GtkWidget* build_tray_menu(const std::vector<ArrangedItem>* items) {
    GtkWidget* root = items ? build_items(*items) : gtk_menu_new();
    g_object_ref_sink(root);
    gtk_widget_show_all(root);
    return root;
  }

  GtkWidget* build_items(const std::vector<ArrangedItem>& items) {
    GtkWidget* menu = gtk_menu_new();
    for (const ArrangedItem& item : items) {
      if (item.kind == ArrangedKind::Standard && item.role == MenuRole::Separator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* widget = item.kind == ArrangedKind::Check ? gtk_check_menu_item_new_with_label(item.title.c_str())
                                                           : gtk_menu_item_new_with_label(item.title.c_str());
      // Set before the handler: setting the state activates the item.
      if (item.kind == ArrangedKind::Check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
      gtk_widget_set_sensitive(widget, item.enabled);
      if (item.kind == ArrangedKind::Submenu) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), build_items(item.items));
      } else {
        g_signal_connect_data(widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                                const auto* chosen = static_cast<ChosenItem*>(data);
                                chosen->tray->chosen(chosen->item_id);
                              }),
                              new ChosenItem{this, item.id},
                              [](gpointer data, GClosure*) { delete static_cast<ChosenItem*>(data); },
                              GConnectFlags(0));
      }
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    return menu;
  }

  // The menu this icon made last: destroyed, so that none of its items can still
  // report a choice.
  void drop_menu() {
    if (!menu_) return;
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    menu_ = nullptr;
  }

  AppIndicator* indicator_;
  std::string id_;
  TrayCallbacks callbacks_;
  gulong connection_handler_ = 0;
  GtkWidget* menu_ = nullptr;
  std::string icon_;
  std::string tooltip_;
};

// A name for the bus that stays the same between runs: the program's name and a
// count of the icons made in this run.
std::string indicator_id(GtkBackend& backend) {
  static unsigned made = 0;
  return backend.application_name() + "-tray-" + std::to_string(++made);
}

Result<GdkPixbuf*> decoded(const EncodedImage& image) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool too_large = false;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, gint width, gint height, gpointer data) {
                     if (width <= kMaxPictureSide && height <= kMaxPictureSide) return;
                     *static_cast<bool*>(data) = true;
                     gdk_pixbuf_loader_set_size(l, 0, 0);  // stops the decoding
                   }),
                   &too_large);
  GError* error = nullptr;
  bool wrote = gdk_pixbuf_loader_write(loader, image.bytes.data(), image.bytes.size(), &error);
  bool closed = gdk_pixbuf_loader_close(loader, wrote ? &error : nullptr);
  bool read = wrote && closed;
  std::string why = error ? error->message : "no picture in the data";
  if (error) g_error_free(error);
  GdkPixbuf* pixbuf = read && !too_large ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  if (too_large) {
    return Error{"the icon is larger than " + std::to_string(kMaxPictureSide) + " by " +
                 std::to_string(kMaxPictureSide) + " pixels"};
  }
  if (!pixbuf) return Error{"the icon is not an image file that can be read: " + why};
  return pixbuf;
}

Result<GdkPixbuf*> from_pixels(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
    return Error{"the icon's size must be from 1 to " + std::to_string(kMaxPictureSide) + " pixels a side"};
  }
  if (image.pixels.size() != std::uint64_t{image.width} * image.height * 4) {
    return Error{"the icon's pixels do not fill its width and height"};
  }
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

Result<std::unique_ptr<NativeTray>> GtkBackend::create_tray(const std::string& id, TrayCallbacks callbacks) {
  // The library only warns when it finds no bus, and its icon would never show.
  if (session_bus_ && g_dbus_connection_is_closed(session_bus_)) g_clear_object(&session_bus_);
  if (!session_bus_) {
    GError* error = nullptr;
    session_bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session_bus_) {
      std::string text = "the system tray needs the desktop's session bus: ";
      text += error ? error->message : "none found";
      if (error) g_error_free(error);
      return Error{text};
    }
  }
  AppIndicator* indicator =
      app_indicator_new(indicator_id(*this).c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator) return Error{"the system tray made no icon"};
  return std::unique_ptr<NativeTray>(new GtkTray(indicator, id, std::move(callbacks)));
}

Result<Bytes> GtkBackend::tray_icon_png(const IconImage& image) {
  auto pixbuf = std::visit([](const auto& picture) -> Result<GdkPixbuf*> {
    if constexpr (std::is_same_v<std::decay_t<decltype(picture)>, EncodedImage>) return decoded(picture);
    else return from_pixels(picture);
  }, image);
  if (!pixbuf) return Error{pixbuf.error()};
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  bool saved = gdk_pixbuf_save_to_buffer(*pixbuf, &buffer, &size, "png", &error, nullptr);
  g_object_unref(*pixbuf);
  if (!saved) {
    std::string why = error ? error->message : "unknown failure";
    if (error) g_error_free(error);
    return Error{"cannot write the icon as PNG: " + why};
  }
  Bytes png(reinterpret_cast<const std::uint8_t*>(buffer), reinterpret_cast<const std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return png;
}

}  // namespace appshell::windowshell::gtk
