#include "tests/e2e/pagescripts_probe.h"

#include <gtk/gtk.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace appshell::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A function-local static, shared by install_recording_opener, recorded_openings and the atexit
// cleanup; it stays empty until install_recording_opener has run.
fs::path& record_dir() {
  static fs::path dir;
  return dir;
}

// Registered with atexit; errors are ignored, so a folder that is already gone does not disturb
// exit.
void remove_record_dir() {
  std::error_code ignored;
  fs::remove_all(record_dir(), ignored);
}

// Reads only finished call files: the script writes call.<time>.<pid>.tmp and then renames it, so
// skipping .tmp names avoids half-written ones. Each file holds arguments that each end in NUL, so
// getline with '\0' yields them one by one; for example the bytes "a\0b\0" give ["a","b"]. An
// error opening the folder leaves the list empty.
json recorded_openings() {
  std::vector<fs::path> calls;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(record_dir(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("call.") && !name.ends_with(".tmp")) calls.push_back(entry.path());
  }
  std::sort(calls.begin(), calls.end());
  json out = json::array();
  for (const fs::path& call : calls) {
    std::ifstream in(call, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    json arguments = json::array();
    for (std::string argument; std::getline(bytes, argument, '\0');) arguments.push_back(argument);
    out.push_back(std::move(arguments));
  }
  return out;
}

// The pointer value as decimal text serves as the dialog's id, so it only identifies the dialog
// while that window lives.
std::string id_of(GtkWindow* window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

// Only visible dialogs are kept; g_list_free frees the list itself, not the windows in it.
std::vector<GtkDialog*> dialogs() {
  std::vector<GtkDialog*> out;
  GList* list = gtk_window_list_toplevels();
  for (GList* item = list; item; item = item->next) {
    if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      out.push_back(GTK_DIALOG(item->data));
    }
  }
  g_list_free(list);
  return out;
}

// A NULL from g_uri_unescape_string, which it returns for invalid escapes, becomes an empty
// string.
std::string unescape(const std::string& text) {
  char* plain = g_uri_unescape_string(text.c_str(), nullptr);
  std::string out = plain ? plain : "";
  g_free(plain);
  return out;
}

// The chooser refuses an answer until the file is selected, and it selects a file
// only once its folder has loaded: select, then answer as soon as the selection holds.
void choose_file(GtkDialog* dialog, const std::string& file) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // A save chooser takes a folder and a name directly, without waiting for a folder to load, so it
  // is accepted at once.
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    const fs::path path(file);
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    return;
  }
  struct Pending {
    GtkDialog* dialog;
    std::string file;
    int tries;
  };
  // The ref keeps the dialog alive for the timer even if it is destroyed in the meantime; the
  // callback drops the ref when it finishes.
  g_object_ref(dialog);
  gtk_file_chooser_select_filename(chooser, file.c_str());
  // Every 50 ms the timer checks the selection and re-selects the file until it matches, for at
  // most 400 ticks. After that it accepts either way, logging when the file never matched, then
  // unrefs the dialog and deletes the Pending it owns.
  g_timeout_add(50, [](gpointer data) -> gboolean {
    auto* pending = static_cast<Pending*>(data);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog);
    char* selected = gtk_file_chooser_get_filename(chooser);
    const bool holds = selected != nullptr && pending->file == selected;
    g_free(selected);
    if (!holds && --pending->tries > 0) {
      gtk_file_chooser_select_filename(chooser, pending->file.c_str());
      return G_SOURCE_CONTINUE;
    }
    if (!holds) std::fprintf(stderr, "shell-probe: the chooser never selected %s\n", pending->file.c_str());
    gtk_dialog_response(pending->dialog, GTK_RESPONSE_ACCEPT);
    g_object_unref(pending->dialog);
    delete pending;
    return G_SOURCE_REMOVE;
  }, new Pending{dialog, file, 400});  // 20 s: a large folder loads slowly under load
}

// The body is serialized as JSON, and the wildcard CORS header lets the page read the answer from
// any origin.
HttpResponse answer(int status, const json& body) {
  const std::string text = body.dump();
  return {status,
          {{"Content-Type", "application/json"}, {"Access-Control-Allow-Origin", "*"}},
          std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace

// mkdtemp replaces XXXXXX in place, which is why pattern's own buffer is passed to it and then
// stored. If the folder cannot be made, the process exits with code 3.
std::string install_recording_opener() {
  std::string pattern = (fs::temp_directory_path() / "shell-probe-opener.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("shell-probe: no folder for the stand-in opener");
    std::exit(3);
  }
  record_dir() = pattern;
  std::atexit(remove_record_dir);
  // One file per hand-over, named by its time so that the files sort in order;
  // written under a temporary name first so that a reader never sees half a file.
  const fs::path script = record_dir() / "opener";
  // The folder path goes inside single quotes in the script, and $$ (the script's pid) keeps apart
  // two calls made in the same nanosecond.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "f='" << record_dir().string() << "'/call.$(date +%s%N).$$\n"
                        << "printf '%s\\0' \"$@\" > \"$f.tmp\" && mv \"$f.tmp\" \"$f\"\n";
  // owner_all gives the owner read, write and execute rights, so the script can be run.
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

// Answers the three paths and returns false for any other. For /dialog-answer the id must match a
// visible dialog, or the answer is 404. Without a path it cancels the dialog; with a path, a file
// chooser gets that decoded file and any other dialog gets OK. The 200 reply goes out before
// choose_file's timer has answered the chooser.
bool answer_pagescripts_probe(const std::string& path, const std::map<std::string, std::string>& query,
                              windowshell::SchemeResponder& responder) {
  if (path == "/opened") {
    responder.respond(answer(200, recorded_openings()));
    return true;
  }
  if (path == "/dialogs") {
    json list = json::array();
    for (GtkDialog* dialog : dialogs()) {
      const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
      list.push_back({{"id", id_of(GTK_WINDOW(dialog))},
                      {"title", title ? title : ""},
                      {"kind", GTK_IS_FILE_CHOOSER(dialog) ? "file" : "message"}});
    }
    responder.respond(answer(200, list));
    return true;
  }
  if (path == "/dialog-answer") {
    const auto id = query.find("id");
    const auto file = query.find("path");
    for (GtkDialog* dialog : dialogs()) {
      if (id == query.end() || id_of(GTK_WINDOW(dialog)) != id->second) continue;
      if (file == query.end()) {
        gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
      } else if (GTK_IS_FILE_CHOOSER(dialog)) {
        choose_file(dialog, unescape(file->second));
      } else {
        gtk_dialog_response(dialog, GTK_RESPONSE_OK);
      }
      responder.respond(answer(200, {{"id", id->second}}));
      return true;
    }
    responder.respond(answer(404, {{"error", "no such dialog"}}));
    return true;
  }
  return false;
}

}  // namespace appshell::e2e
