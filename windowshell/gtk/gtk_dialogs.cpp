// The backend's native file choosers and message boxes.
#include <filesystem>

#include "windowshell/gtk/gtk_internal.h"

namespace appshell::windowshell::gtk {
namespace {

enum class Chooser { Open, OpenFolder, Save };

// Finds the GtkWindow that holds the parent's web view. It returns null when the parent is not one
// of this backend's web views, when its view is gone, or when the view is not yet inside a
// toplevel window. A null owner leaves the dialog unparented, and message boxes then lose their
// modal flag.
GtkWindow* toplevel_of(const NativeWebview* parent) {
  WebKitWebView* view = view_of(parent);
  if (view == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Allocated for each shown chooser. It holds the reference returned by gtk_file_chooser_native_new
// and the caller's callback until chooser_answered frees both.
struct ChooserState {
  GtkFileChooserNative* chooser;
  OpenDialogDone done;
};

// Only an accepted response yields a value: the list of chosen filenames. Cancel, or closing the
// chooser, yields nullopt. Each filename string is copied and then freed, because the list owns
// them.
void chooser_answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<ChooserState*>(data);
  std::optional<std::vector<std::string>> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item != nullptr; item = item->next) {
      paths.emplace_back(static_cast<char*>(item->data));
      g_free(item->data);
    }
    g_slist_free(files);
    chosen = std::move(paths);
  }
  // The callback is moved out before the chooser and the state are released, so it runs after
  // cleanup and may open another dialog without touching freed memory.
  auto done = std::move(state->done);
  g_object_unref(state->chooser);
  delete state;
  done(std::move(chosen));
}

// An existing directory becomes the starting folder. Otherwise a save chooser splits the path:
// "/home/u/report.txt" opens in "/home/u" with "report.txt" as the proposed name. An open chooser
// preselects the path as a file. The error_code overload keeps is_directory from throwing; on
// failure it counts as not a directory.
void start_at(GtkFileChooser* chooser, Chooser kind, const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  const std::filesystem::path file(path);
  if (kind == Chooser::Save) {
    if (file.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, file.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, file.filename().c_str());
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

struct MessageState {
  MessageDialogDone done;
};

// Only OK and Yes count as agreement. Cancel, No and closing the box all report false. As with the
// chooser, the callback runs last, after the state and the dialog are gone.
void message_answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<MessageState*>(data);
  auto done = std::move(state->done);
  delete state;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
}

// `multiple` counts only for the open choosers.
void show_file_chooser(GtkWindow* owner, Chooser kind, const FileDialogRequest& request, bool multiple,
                       OpenDialogDone done) {
  // Defaults for an open chooser. A folder chooser keeps the "_Open" button and changes only the
  // action and title.
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = "_Open";
  const char* fallback_title = "Open File";
  if (kind == Chooser::OpenFolder) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    fallback_title = "Open Folder";
  } else if (kind == Chooser::Save) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
    fallback_title = "Save File";
  }
  GtkFileChooserNative* native = gtk_file_chooser_native_new(request.title ? request.title->c_str() : fallback_title,
                                                             owner, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Multiple selection applies only to the open choosers, and overwrite confirmation only to
  // saving.
  if (kind != Chooser::Save) gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (kind == Chooser::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const FileFilter& wanted : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, wanted.name.c_str());
    for (const std::string& extension : wanted.extensions) {
      // Each extension becomes a glob, so "png" matches "*.png".
      gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (request.default_path && !request.default_path->empty()) start_at(chooser, kind, *request.default_path);

  // Nothing is unreferenced here; the state keeps the chooser alive until its response arrives.
  auto* state = new ChooserState{native, std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(chooser_answered), state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void GtkBackend::choose_open(const NativeWebview* parent, const OpenDialogRequest& request, OpenDialogDone done) {
  show_file_chooser(toplevel_of(parent), request.directory ? Chooser::OpenFolder : Chooser::Open, request,
                    request.multiple, std::move(done));
}

void GtkBackend::choose_save(const NativeWebview* parent, const SaveDialogRequest& request, SaveDialogDone done) {
  // A save chooser reports a single path: the first filename on accept, or nullopt otherwise.
  show_file_chooser(toplevel_of(parent), Chooser::Save, request, false,
                    [done = std::move(done)](std::optional<std::vector<std::string>> paths) {
                      if (paths && !paths->empty()) {
                        done(paths->front());
                      } else {
                        done(std::nullopt);
                      }
                    });
}

void GtkBackend::show_message(const NativeWebview* parent, const MessageDialogRequest& request,
                              MessageDialogDone done) {
  GtkMessageType type = GTK_MESSAGE_INFO;
  if (request.kind == MessageKind::Warning) type = GTK_MESSAGE_WARNING;
  if (request.kind == MessageKind::Error) type = GTK_MESSAGE_ERROR;

  // A custom label for either button switches to buttons added by hand. The stock button sets
  // cannot be relabelled.
  const bool custom = request.ok_label.has_value() || request.cancel_label.has_value();
  GtkButtonsType buttons = GTK_BUTTONS_OK;
  if (custom) {
    buttons = GTK_BUTTONS_NONE;
  } else if (request.buttons == MessageButtons::OkCancel) {
    buttons = GTK_BUTTONS_OK_CANCEL;
  } else if (request.buttons == MessageButtons::YesNo) {
    buttons = GTK_BUTTONS_YES_NO;
  }
  GtkWindow* owner = toplevel_of(parent);
  // The message goes in as text, never as markup.
  GtkWidget* dialog = gtk_message_dialog_new(owner, owner ? GTK_DIALOG_MODAL : GtkDialogFlags{}, type, buttons,
                                             "%s", request.message.c_str());
  if (custom) {
    // The Ok style gets only the accepting button. The other styles add a refusing button first,
    // with the label given or the stock one.
    if (request.buttons != MessageButtons::Ok) {
      const char* no = request.buttons == MessageButtons::YesNo ? "_No" : "_Cancel";
      gtk_dialog_add_button(GTK_DIALOG(dialog), request.cancel_label ? request.cancel_label->c_str() : no,
                            GTK_RESPONSE_CANCEL);
    }
    const char* yes = request.buttons == MessageButtons::YesNo ? "_Yes" : "_OK";
    // The accepting button always answers GTK_RESPONSE_OK, even in the Yes/No style, so
    // message_answered reads it as agreement.
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.ok_label ? request.ok_label->c_str() : yes, GTK_RESPONSE_OK);
  }
  if (request.title) gtk_window_set_title(GTK_WINDOW(dialog), request.title->c_str());
  auto* state = new MessageState{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(message_answered), state);
  gtk_widget_show(dialog);
}

}  // namespace appshell::windowshell::gtk
