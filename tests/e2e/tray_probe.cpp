/*
 * Answers the tray cases' probe-scheme requests. /gdbus spawns gdbus with the arguments from a
 * JSON array and answers later, once the process has ended. /file-mode answers at once with an
 * lstat of the given path. For /gdbus the responder is moved into a heap GdbusRun that travels as
 * the async callback's data, so the request stays pending until on_gdbus_done answers it and frees
 * the holder. Any other path returns false so the caller can try another handler.
 */
#include "tests/e2e/tray_probe.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/probe_answer.h"

namespace appshell::e2e {

namespace {

using nlohmann::json;

// Carries the moved responder across the asynchronous communicate call; on_gdbus_done takes
// ownership through a unique_ptr, so it is freed on both branches.
struct GdbusRun {
  windowshell::SchemeResponder responder;
};

// A failed communicate answers 500 with the error text. Otherwise it answers 200 with whether the
// process exited successfully and its captured output, sending null buffers as empty strings.
void on_gdbus_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<GdbusRun> run(static_cast<GdbusRun*>(data));
  auto* process = G_SUBPROCESS(source);
  char* out = nullptr;
  char* err = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_utf8_finish(process, result, &out, &err, &error)) {
    run->responder.respond(answer(500, {{"error", error ? error->message : "gdbus failed"}}));
    if (error) g_error_free(error);
  } else {
    run->responder.respond(answer(200, {{"exited", g_subprocess_get_successful(process) != FALSE},
                                        {"stdout", out ? out : ""},
                                        {"stderr", err ? err : ""}}));
  }
  g_free(out);
  g_free(err);
  // Drops the reference returned by g_subprocess_newv; the async operation has finished with the
  // process by this point.
  g_object_unref(process);
}

}  // namespace

bool answer_tray_probe(const std::string& path, const std::map<std::string, std::string>& query,
                       windowshell::SchemeResponder& responder) {
  auto value = [&](const char* key) {
    auto found = query.find(key);
    return found == query.end() ? std::string() : decoded(found->second);
  };
  if (path == "/gdbus") {
    json args = json::parse(value("args"), nullptr, false);
    if (!args.is_array()) {
      responder.respond(answer(400, {{"error", "args: expected a JSON array of texts"}}));
      return true;
    }
    std::vector<std::string> words{"gdbus"};
    // Non-string array elements are passed as their JSON text, so ["call", 5] yields the argument
    // "5".
    for (const json& word : args) words.push_back(word.is_string() ? word.get<std::string>() : word.dump());
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    // g_subprocess_newv needs a null-terminated argv; the pointers stay valid because words
    // outlives the synchronous spawn.
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_newv(argv.data(),
                                             GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                              G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                             &error);
    if (!process) {
      responder.respond(answer(500, {{"error", error ? error->message : "gdbus did not start"}}));
      if (error) g_error_free(error);
      return true;
    }
    // The responder is moved out here, so the caller's copy must not answer again. The loop keeps
    // running while gdbus works, which lets the shell answer the calls that gdbus makes to it.
    g_subprocess_communicate_utf8_async(process, nullptr, nullptr, on_gdbus_done,
                                        new GdbusRun{std::move(responder)});
    return true;
  }
  if (path == "/file-mode") {
    struct stat info {};
    bool exists = ::lstat(value("path").c_str(), &info) == 0;
    // lstat reports a symlink's own mode, not its target's. The 07777 mask keeps the permission,
    // setuid, setgid and sticky bits, so a 0100644 file answers 420 (0644). A missing path answers
    // mode 0.
    responder.respond(answer(200, {{"exists", exists}, {"mode", exists ? int(info.st_mode & 07777) : 0}}));
    return true;
  }
  return false;
}

}  // namespace appshell::e2e
