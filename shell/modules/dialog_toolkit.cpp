/*
 * Implements the dialog backend on the toolkit's GTK file chooser and message box. It copies each
 * request into the toolkit's option structures and passes the completion callback through. Open
 * and save share one file chooser, told apart by its action.
 */
#include "shell/modules/dialog_toolkit.h"

#include <utility>

#include "windowshell/gtk/dialog_gtk.h"

namespace appshell::shell {
namespace {

namespace gtk = windowshell::gtk;

// Each filter becomes a pair of name and extension list, in the same order.
std::vector<std::pair<std::string, std::vector<std::string>>> toolkit_filters(const std::vector<FileFilter>& filters) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const FileFilter& filter : filters) out.emplace_back(filter.name, filter.extensions);
  return out;
}

class ToolkitDialogs : public DialogBackend {
 public:
  void choose_open(const std::shared_ptr<windowshell::Webview>& parent, const OpenDialogRequest& request,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override {
    gtk::FileChooserOptions options;
    // A directory request switches the chooser to picking folders; multiple is passed through in
    // both modes.
    options.action = request.directory ? gtk::FileChooserOptions::Action::OpenFolder : gtk::FileChooserOptions::Action::Open;
    options.title = request.title;
    options.default_path = request.default_path;
    options.filters = toolkit_filters(request.filters);
    options.multiple = request.multiple;
    gtk::show_file_chooser(parent.get(), options, std::move(done));
  }

  void choose_save(const std::shared_ptr<windowshell::Webview>& parent, const SaveDialogRequest& request,
                   std::function<void(std::optional<std::string>)> done) override {
    gtk::FileChooserOptions options;
    options.action = gtk::FileChooserOptions::Action::Save;
    options.title = request.title;
    options.default_path = request.default_path;
    options.filters = toolkit_filters(request.filters);
    // The chooser answers with a list of paths; a save takes its first path, and cancelling or an
    // empty list both answer with no path.
    gtk::show_file_chooser(parent.get(), options, [done = std::move(done)](std::optional<std::vector<std::string>> paths) {
      if (paths && !paths->empty()) {
        done(paths->front());
      } else {
        done(std::nullopt);
      }
    });
  }

  void show_message(const std::shared_ptr<windowshell::Webview>& parent, const MessageDialogRequest& request,
                    std::function<void(bool)> done) override {
    gtk::MessageBoxOptions options;
    options.message = request.message;
    options.title = request.title;
    // Any kind other than Warning or Error, including Info, is shown as Info.
    options.kind = request.kind == MessageKind::Warning ? gtk::MessageBoxOptions::Kind::Warning
                : request.kind == MessageKind::Error ? gtk::MessageBoxOptions::Kind::Error
                                                     : gtk::MessageBoxOptions::Kind::Info;
    // Likewise, OkCancel and YesNo map across and every other button set shows Ok alone. The
    // labels are copied whether or not that set uses them.
    options.buttons = request.buttons == MessageButtons::OkCancel ? gtk::MessageBoxOptions::Buttons::OkCancel
                   : request.buttons == MessageButtons::YesNo  ? gtk::MessageBoxOptions::Buttons::YesNo
                                                               : gtk::MessageBoxOptions::Buttons::Ok;
    options.ok_label = request.ok_label;
    options.cancel_label = request.cancel_label;
    gtk::show_message_box(parent.get(), options, std::move(done));
  }
};

}  // namespace

// Each call makes a new backend with no state of its own.
std::shared_ptr<DialogBackend> make_toolkit_dialog_backend() { return std::make_shared<ToolkitDialogs>(); }

}  // namespace appshell::shell
