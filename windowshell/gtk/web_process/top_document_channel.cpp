// Loaded by WebKit into every web process of the shell's web context. It gives each
// top-level document, and nothing else, the channel through which the bridge's
// transport reaches the shell: __APPSHELL_NATIVE__ = {post, stamp}, defined before any
// script of the document runs (the transport takes it and removes it).
//
//   post(handler, text): a message to the shell, delivered to the web view of this
//     page (WebKit names the page; the page cannot), with the document's address.
//   stamp(text): text + "." + proof, where the proof is a MAC of the page id and the
//     text under a secret that only the shell and this process hold. A scheme request
//     that carries it is known to come from this page's top-level document.
//
// Frames get neither: a frame's requests carry no valid stamp and it has no channel.
#include <sodium.h>
#include <webkit2/webkit-web-extension.h>

#include <array>
#include <cstring>
#include <string>

#include "windowshell/gtk/web_process/top_document_proof.h"

namespace {

WebKitWebExtension* extension = nullptr;
appshell::windowshell::gtk::ProofSecret secret{};

std::string text_argument(GPtrArray* args, guint index) {
  if (index >= args->len) return {};
  char* text = jsc_value_to_string(static_cast<JSCValue*>(g_ptr_array_index(args, index)));
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void post(GPtrArray* args, gpointer data) {
  guint64 page_id = GPOINTER_TO_SIZE(data);
  WebKitWebPage* page = webkit_web_extension_get_page(extension, page_id);
  if (!page) return;
  std::string handler = text_argument(args, 0);
  std::string text = text_argument(args, 1);
  const char* uri = webkit_web_page_get_uri(page);
  GVariant* parameters = g_variant_new("(sss)", handler.c_str(), text.c_str(), uri ? uri : "");
  WebKitUserMessage* message =
      webkit_user_message_new(appshell::windowshell::gtk::kTopDocumentMessage, parameters);
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

char* stamp(GPtrArray* args, gpointer data) {
  guint64 page_id = GPOINTER_TO_SIZE(data);
  std::string text = text_argument(args, 0);
  return g_strdup(appshell::windowshell::gtk::stamped(secret, page_id, text).c_str());
}

void window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  gpointer page_id = GSIZE_TO_POINTER(webkit_web_page_get_id(page));
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* channel = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* post_fn = jsc_value_new_function_variadic(context, "post", G_CALLBACK(post), page_id, nullptr, G_TYPE_NONE);
  JSCValue* stamp_fn =
      jsc_value_new_function_variadic(context, "stamp", G_CALLBACK(stamp), page_id, nullptr, G_TYPE_STRING);
  jsc_value_object_set_property(channel, "post", post_fn);
  jsc_value_object_set_property(channel, "stamp", stamp_fn);
  JSCValue* global = jsc_context_get_global_object(context);
  // Configurable, so that the transport can remove it; not enumerable.
  jsc_value_object_define_property_data(global, "__APPSHELL_NATIVE__", JSC_VALUE_PROPERTY_CONFIGURABLE, channel);
  g_object_unref(global);
  g_object_unref(stamp_fn);
  g_object_unref(post_fn);
  g_object_unref(channel);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* ext,
                                                                               GVariant* data) {
  extension = ext;
  gsize size = 0;
  const void* bytes = data ? g_variant_get_fixed_array(data, &size, 1) : nullptr;
  // Without the shell's secret no stamp is ever valid: calls still reach the shell
  // and are refused there.
  if (bytes && size == secret.size()) std::memcpy(secret.data(), bytes, size);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(window_object_cleared),
                   nullptr);
}
