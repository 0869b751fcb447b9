// The bridge's page scripts in a bare JavaScript engine (no web view): the transport's
// forms and fallback, the callback registry, the router and event dispatch.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "context/page_scripts.h"
#include "windowshell/bridge/bridge_scripts.h"
#include "windowshell/bridge/event_listeners.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;

// The key handed to the transport script. The tests require it in the key header and in a
// message's invokeKey, and never in anything page code can observe.
constexpr std::string_view kKey = "009c61o!#m2NH?C3>iWS";

// Reads the whole file into a string; if the file cannot be opened the result is empty.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets a fresh JavaScriptCore context, created in SetUp and released in TearDown, so
// globals set by one test's scripts cannot reach another.
class PageScripts : public ::testing::Test {
 protected:
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }

  // Loads the scripts in order. First the stubs, whose page object the tests read for requests,
  // posted messages, logs, queued responses and random draws. Then come the marker page script,
  // the transport with the key and platform, the labels, and the bridge core with the given
  // pattern. Last is the event internals, wrapped in a function so its top-level names stay local.
  void load(std::string_view pattern = kDirectPattern) {
    run(read_file(APPSHELL_SOURCE_DIR "/tests/windowshell/bridge/page_stubs.js"));
    run(std::string(context::page_script("shell_marker")));
    run(transport_script(kKey, "linux"));
    run(labels_script("main", "main"));
    run(bridge_core_script(false, pattern));
    run("(function () { " + std::string(event_internals_script()) + " })();");
  }

  // Runs `script` and its promise jobs; fails the test on an exception.
  void run(const std::string& script) {
    // A script error is not returned but kept in the context. It is read, reported and cleared
    // here, so the next evaluation starts without it.
    JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
    if (JSCException* e = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_report(e);
      jsc_context_clear_exception(context_);
    }
    g_object_unref(value);
  }

  // Wraps the expression in JSON.stringify and parses the resulting text in C++. If no string
  // comes back, "null" is parsed. Text that fails to parse yields a discarded json value instead
  // of throwing, because the third argument turns exceptions off.
  json eval_json(const std::string& expression) {
    std::string script = "JSON.stringify(" + expression + ")";
    JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
    char* text = jsc_value_to_string(value);
    json out = json::parse(text ? text : "null", nullptr, false);
    g_free(text);
    g_object_unref(value);
    return out;
  }

  // Owned by the fixture from SetUp to TearDown.
  JSCContext* context_ = nullptr;
};

// Seven calls go out: one with JSON args and extra headers (one of them a forged key), five with
// byte-like payloads, and one with no payload.
TEST_F(PageScripts, SchemeRequestCarriesIdsKeyAndBodyForm) {
  load();
  run(R"(
    var out = {};
    __APPSHELL_INTERNALS__.invoke('plugin:dialog|message', { message: 'hi' },
                                  { headers: { 'X-Extra': '1', 'Appshell-Invoke-Key': 'forged' } });
    for (const p of [new Uint8Array([1, 2]), new Uint8Array([9, 1, 2, 9]).subarray(1, 3), new Uint8Array([1, 2]).buffer,
                     new DataView(new Uint8Array([0, 1, 2]).buffer, 1), [1, 2]])
      __APPSHELL_INTERNALS__.invoke('start_server', p);
    __APPSHELL_INTERNALS__.invoke('start_server');
  )");
  json requests = eval_json("page.requests");
  ASSERT_EQ(requests.size(), 7u);
  const json& first = requests[0];
  // The command is percent-encoded into the path, the form parse_scheme_call decodes.
  EXPECT_EQ(first["url"], "ipc://localhost/plugin%3Adialog%7Cmessage");
  EXPECT_EQ(first["method"], "POST");
  EXPECT_EQ(first["body"], R"({"message":"hi"})");
  EXPECT_EQ(first["headers"]["content-type"], "application/json");
  EXPECT_EQ(first["headers"]["appshell-invoke-key"], std::string(kKey));  // the page's own cannot replace it
  EXPECT_EQ(first["headers"]["x-extra"], "1");
  // The stub's random source hands out 1000, 1001, ...: success id first.
  EXPECT_EQ(first["headers"]["appshell-callback"], "1000");
  EXPECT_EQ(first["headers"]["appshell-error"], "1001");
  // A Uint8Array, a subarray view, an ArrayBuffer, a DataView at offset 1 and a plain array all
  // arrive as the same two bytes [1,2] with octet-stream. The subarray and the DataView send only
  // the bytes they view.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(requests[i]["headers"]["content-type"], "application/octet-stream") << i;
    EXPECT_EQ(requests[i]["body"], json::array({1, 2})) << i;
  }
  // A call with no payload sends the empty object's text.
  EXPECT_EQ(requests[6]["body"], "{}");
}

// Setters on Object.prototype fire when a property of that name is assigned to an object lacking
// its own. They cover the key header names, headers and invokeKey, and a toJSON hook covers the
// message form. None of them may receive the key.
TEST_F(PageScripts, PageSettersNeverSeeTheKey) {
  load();
  run(R"(
    page.leaked = [];
    for (const name of ['appshell-invoke-key', 'Appshell-Invoke-Key', 'headers', 'invokeKey'])
      Object.defineProperty(Object.prototype, name, { set(v) { page.leaked.push(String(v)); }, configurable: true });
    __APPSHELL_INTERNALS__.invoke('a', {});
    // The same in the message form, where the call is turned into JSON text.
    page.responses.push({ fail: true });
    Object.defineProperty(Object.prototype, 'toJSON', {
      value: function () { if (this.invokeKey !== undefined) page.leaked.push(String(this.invokeKey)); return this; },
      configurable: true,
    });
    __APPSHELL_INTERNALS__.invoke('b', { n: 1 });
    delete Object.prototype.toJSON;
  )");
  // Two requests went out and one message was posted, and that message still carries the key.
  EXPECT_EQ(eval_json("page.requests.length"), 2);
  EXPECT_EQ(eval_json("page.posted.length"), 1);
  EXPECT_EQ(eval_json("JSON.parse(page.posted[0]).invokeKey"), std::string(kKey));
  EXPECT_EQ(eval_json("page.leaked"), json::array());
}

// A document that replaces what the transport uses, after the start-up scripts ran:
// every replacement records what it is given, and none of it may hold the key.
TEST_F(PageScripts, GlobalsReplacedLaterLearnNothing) {
  load();
  // The replacements cover fetch, Headers, JSON.stringify, Object.defineProperty, String slice,
  // Promise then, Reflect.apply, and getters for fetch-init names. seen() records each argument as
  // a string and skips any that throw on conversion.
  run(R"(
    page.seen = [];
    const seen = (...args) => { for (const a of args) { try { page.seen.push(String(a)); } catch (e) {} } };
    page.nativeLeft = typeof window.__APPSHELL_NATIVE__;
    window.fetch = function (url, init) { seen(url, init && JSON.stringify(Object.entries(init.headers || {}))); return new Promise(() => {}); };
    window.Headers = function (init) { seen(JSON.stringify(init)); };
    Headers.prototype.set = Headers.prototype.append = function (n, v) { seen(n, v); };
    const stringify = JSON.stringify;
    JSON.stringify = function (v) { const t = stringify(v); seen(t); return t; };
    Object.defineProperty = function (o, n, d) { seen(n, d && d.value); return o; };
    String.prototype.slice = function () { seen(this); return ''; };
    Promise.prototype.then = function (f, r) { seen('then'); return this; };
    Reflect.apply = function (f, t, a) { seen(...a); return f.apply(t, a); };
    for (const name of ['signal', 'referrer', 'mode', 'credentials', 'integrity', 'window'])
      Object.defineProperty(Object.prototype, name, { get() { seen(stringify(this)); return undefined; }, configurable: true });
    __APPSHELL_INTERNALS__.invoke('by_request', { n: 1 }, { headers: { 'X-A': 'b' } });
    JSON.stringify = stringify;  // for reading the results
  )");
  // The request still went out through the fetch taken at start-up, with the key.
  EXPECT_EQ(eval_json("page.requests.length"), 1);
  EXPECT_EQ(eval_json("page.requests[0].headers['appshell-invoke-key']"), std::string(kKey));
  // After start-up the native handle is no longer reachable from window.
  EXPECT_EQ(eval_json("page.nativeLeft"), "undefined");
  json seen = eval_json("page.seen");
  // Every recorded argument is searched for the key.
  for (const auto& text : seen) EXPECT_EQ(text.get<std::string>().find(kKey), std::string::npos) << text;
}

// Five queued answers. Status 200 resolves; 400 and 500 reject with the body. The content type
// picks the value: parsed JSON, plain text, or an ArrayBuffer that record turns into an array.
TEST_F(PageScripts, AnswersSettleTheirPromiseAndLeaveNoCallbacks) {
  load();
  run(R"(
    page.responses.push({ status: 200, type: 'application/json', body: '{"a":1}' },
                        { status: 400, type: 'application/json', body: '"Command x not found"' },
                        { status: 200, type: 'text/plain', body: 'plain' },
                        { status: 500, type: 'text/plain', body: 'odd status' },
                        { status: 200, type: 'application/octet-stream', body: [7, 8] });
    var settled = [];
    const record = (p) => p.then((v) => settled.push(['ok', v instanceof ArrayBuffer ? Array.from(new Uint8Array(v)) : v]),
                                 (e) => settled.push(['error', e]));
    for (let i = 0; i < 5; i++) record(__APPSHELL_INTERNALS__.invoke('c' + i));
  )");
  EXPECT_EQ(eval_json("settled"), json::parse(R"([["ok",{"a":1}],["error","Command x not found"],["ok","plain"],
                                                  ["error","odd status"],["ok",[7,8]]])"));
  // Once every call has settled the callback map is empty, and no log line was written.
  EXPECT_EQ(eval_json("__APPSHELL_INTERNALS__.callbacks.size"), 0);
  EXPECT_EQ(eval_json("page.logs"), json::array());
}

TEST_F(PageScripts, FailedRequestSwitchesTheDocumentToMessages) {
  load();
  run(R"(
    page.responses.push({ fail: true });
    var settled = [];
    __APPSHELL_INTERNALS__.invoke('probe', new Uint8Array([5, 6]), { headers: { 'X-A': 'b' } });
    __APPSHELL_INTERNALS__.invoke('second', { n: 1 }).then((v) => settled.push(v));
  )");
  // The first call went as a request, failed, and went again as a message; the second,
  // sent while the first was in flight, still went as a request.
  EXPECT_EQ(eval_json("page.requests.length"), 2);
  // The one posted message keeps the byte payload as a JSON array, the key as invokeKey, and the
  // extra header lower-cased under options.headers.
  json posted = eval_json("page.posted.map((m) => JSON.parse(m))");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["cmd"], "probe");
  EXPECT_EQ(posted[0]["payload"], json::array({5, 6}));
  EXPECT_EQ(posted[0]["invokeKey"], std::string(kKey));
  EXPECT_EQ(posted[0]["options"]["headers"]["x-a"], "b");
  // The switch logs one warning, and the warning does not contain the key.
  json logs = eval_json("page.logs");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0][0], "warn");
  EXPECT_EQ(logs[0][1].get<std::string>().find(std::string(kKey)), std::string::npos);

  // From here on the document posts every call: the request count stays at 2 and the third call
  // appears as the second posted message.
  run("var third = []; __APPSHELL_INTERNALS__.invoke('third', { n: 3 }).then((v) => third.push(v));");
  EXPECT_EQ(eval_json("page.requests.length"), 2);
  EXPECT_EQ(eval_json("JSON.parse(page.posted[1]).cmd"), "third");
  // A message answer is runCallback run by the shell.
  run("__APPSHELL_INTERNALS__.runCallback(JSON.parse(page.posted[1]).callback, 'by message');");
  // Running the posted message's callback id settles that call's promise with the given value.
  EXPECT_EQ(eval_json("third"), json::array({"by message"}));
  EXPECT_EQ(eval_json("settled"), json::array({nullptr}));
}

// The call goes out once as a request. The handler's throw does not make the transport post it
// again.
TEST_F(PageScripts, AThrowingCallbackDoesNotSendTheCallAgain) {
  load();
  run(R"(
    const id = __APPSHELL_INTERNALS__.transformCallback(() => { throw new Error('handler failed'); }, true);
    __APPSHELL_INTERNALS__.transport({ cmd: 'once', callback: id, error: id + 1, payload: {} });
  )");
  EXPECT_EQ(eval_json("page.requests.length"), 1);
  EXPECT_EQ(eval_json("page.posted.length"), 0);
}

// page.randoms sets the next draws to 7, 7, 7, 8. So a gets 7, while b draws 7 twice, finds it
// taken each time, and gets 8. a stays registered across calls. b is one-shot and is removed
// before its function runs, so has(b) is false.
TEST_F(PageScripts, CallbackRegistry) {
  load();
  run(R"(
    page.randoms.push(7, 7, 7, 8);
    var calls = [];
    var a = __APPSHELL_INTERNALS__.transformCallback((v) => calls.push(['a', v]));
    var b = __APPSHELL_INTERNALS__.transformCallback((v) => calls.push(['b', v, __APPSHELL_INTERNALS__.callbacks.has(b)]), true);
    __APPSHELL_INTERNALS__.runCallback(a, 1);
    __APPSHELL_INTERNALS__.runCallback(a, 2);
    __APPSHELL_INTERNALS__.runCallback(b, 3);
    __APPSHELL_INTERNALS__.runCallback(b, 4);
    __APPSHELL_INTERNALS__.unregisterCallback(a);
    __APPSHELL_INTERNALS__.runCallback(a, 5);
  )");
  // A taken id is drawn again; a one-shot callback is gone before its function runs.
  EXPECT_EQ(eval_json("[a, b]"), json::array({7, 8}));
  // a ran twice and b once. b's second call and a's call after unregisterCallback found no
  // callback.
  EXPECT_EQ(eval_json("calls"), json::parse(R"([["a",1],["a",2],["b",3,false]])"));
  json logs = eval_json("page.logs");
  // Each of those two misses logs one line naming the id: 8 first, then 7.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0][1].get<std::string>().find("id 8;"), std::string::npos);
  EXPECT_NE(logs[1][1].get<std::string>().find("id 7;"), std::string::npos);
}

// Under any pattern but the direct one, the call is neither requested nor posted, and one error is
// logged naming the command.
TEST_F(PageScripts, OtherPatternsDropTheCallWithAnError) {
  load("isolation");
  run("var p = __APPSHELL_INTERNALS__.invoke('start_server');");
  EXPECT_EQ(eval_json("page.requests.length"), 0);
  EXPECT_EQ(eval_json("page.posted.length"), 0);
  json logs = eval_json("page.logs");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0][0], "error");
  EXPECT_NE(logs[0][1].get<std::string>().find("start_server"), std::string::npos);
}

TEST_F(PageScripts, DispatchRunsRegisteredHandlersWithTheirOwnItems) {
  load();
  run(R"(
    var got = [];
    var h1 = __APPSHELL_INTERNALS__.transformCallback((item) => got.push(item));
    var h2 = __APPSHELL_INTERNALS__.transformCallback((item) => got.push(item));
    // Nothing is delivered before the shell has created the registry.
    __APPSHELL_INTERNALS__.dispatchEvent({ event: 'e', payload: 0 }, [1]);
  )");
  // Registers listener 1 with handler 1000 and listener 2 with handler 1001, both with the Any
  // target.
  run(listen_registry_script("e", 1, {}, 1000) + ";" + listen_registry_script("e", 2, {}, 1001));
  run(R"(
    __APPSHELL_INTERNALS__.dispatchEvent({ event: 'e', payload: 'p' }, [1, 2, 3]);
    __APPSHELL_INTERNALS__.dispatchEvent({ event: 'other', payload: 'q' }, [1]);
    __APPSHELL_EVENT_INTERNALS__.unregisterListener('e', 1);
    var entryStays = __APPSHELL_INTERNALS__.listeners.e[1] !== undefined;
    __APPSHELL_INTERNALS__.dispatchEvent({ event: 'e', payload: 'later' }, [1, 2]);
  )");
  EXPECT_EQ(eval_json("[h1, h2]"), json::array({1000, 1001}));
  // Each handler gets the item with its own listener id added. Id 3, which has no registry entry,
  // and the event "other" reach no handler. After unregisterListener the entry for listener 1
  // remains, but its handler no longer runs.
  EXPECT_EQ(eval_json("got"), json::parse(R"([{"event":"e","payload":"p","id":1},{"event":"e","payload":"p","id":2},
                                              {"event":"e","payload":"later","id":2}])"));
  EXPECT_EQ(eval_json("entryStays"), true);
  // The later event for listener 1 finds no handler: one warning.
  EXPECT_EQ(eval_json("page.logs.length"), 1);
}

}  // namespace
}  // namespace appshell::windowshell
