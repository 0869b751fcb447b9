#pragma once
// For benchmarks that time work in a web view: running an async-function body in a
// page, and a percentile of the times.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace appshell::bench {

// Runs `body` in `view` and pumps the loop until it answers a number; -1 when the
// script failed (its message on stderr).
inline double run_in_page(WebKitWebView* view, const std::string& body) {
  struct Wait {
    bool done = false;
    double value = -1;
  } wait;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          w->value = jsc_value_to_double(value);
          g_object_unref(value);
        } else {
          std::fprintf(stderr, "page script failed: %s\n", error ? error->message : "?");
          if (error) g_error_free(error);
        }
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(nullptr, TRUE);
  return wait.value;
}

inline double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

}  // namespace appshell::bench
