/*
 * Tests the bookkeeping for event listeners: the JSON form of a target ("Any", or "AnyLabel" with
 * a string label), the rule for whether a listener's target hears an emitted one, the per-webview
 * book of listener ids by event name, and the scripts that register a handler in the page and
 * dispatch an event to a list of listener ids.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "windowshell/bridge/event_listeners.h"

namespace appshell::windowshell {
namespace {

using nlohmann::json;
using Kind = EventTarget::Kind;

// A default EventTarget equals the parsed Any form. A bare string, an object without a kind,
// AnyLabel without a string label, and an unknown kind are all refused.
TEST(EventTargetForm, ParsesBothKinds) {
  auto any = parse_event_target(json{{"kind", "Any"}});
  ASSERT_TRUE(any.ok());
  EXPECT_EQ(*any, EventTarget{});
  auto label = parse_event_target(json{{"kind", "AnyLabel"}, {"label", "main"}});
  ASSERT_TRUE(label.ok());
  EXPECT_EQ(*label, (EventTarget{Kind::AnyLabel, "main"}));
  for (const json& bad : {json("Any"), json::object(), json{{"kind", "AnyLabel"}},
                          json{{"kind", "AnyLabel"}, {"label", 3}}, json{{"kind", "Window"}}})
    EXPECT_FALSE(parse_event_target(bad).ok()) << bad.dump();
  EXPECT_EQ(event_target_json(EventTarget{Kind::AnyLabel, "w"}), (json{{"kind", "AnyLabel"}, {"label", "w"}}));
}

// If either side is Any, the listener hears the event. Two AnyLabel targets match only when their
// labels are equal, so a "main" listener ignores an event emitted to "other".
TEST(EventTargetForm, WhoHearsWhat) {
  const EventTarget any{}, main{Kind::AnyLabel, "main"}, other{Kind::AnyLabel, "other"};
  struct Case {
    EventTarget listener, emitted;
    bool hears;
  };
  const std::vector<Case> cases = {
      {any, any, true},   {any, main, true},     {main, any, true},
      {main, main, true}, {main, other, false},  {other, main, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(target_hears(c.listener, c.emitted), c.hears)
        << c.listener.label << " <- " << c.emitted.label;
}

// Five adds give five distinct ids. matching filters by webview, then by event name, then by
// target_hears, and returns the ids in the order they were added.
TEST(EventListeners, MatchesByWebviewEventAndTarget) {
  EventListeners book;
  ListenerId a = book.add("main", "redirect_uri", {});
  ListenerId b = book.add("main", "redirect_uri", {Kind::AnyLabel, "main"});
  ListenerId c = book.add("main", "redirect_uri", {Kind::AnyLabel, "other"});
  ListenerId d = book.add("main", "other_event", {});
  ListenerId e = book.add("second", "redirect_uri", {});
  EXPECT_EQ(std::set<ListenerId>({a, b, c, d, e}).size(), 5u);

  // An Any emit reaches all three "main" listeners of redirect_uri, including c, whose label is
  // "other".
  EXPECT_EQ(book.matching("main", "redirect_uri", {}), (std::vector<ListenerId>{a, b, c}));
  // An emit to "main" leaves out c, which listens for "other".
  EXPECT_EQ(book.matching("main", "redirect_uri", {Kind::AnyLabel, "main"}), (std::vector<ListenerId>{a, b}));
  EXPECT_EQ(book.matching("second", "redirect_uri", {}), (std::vector<ListenerId>{e}));
  EXPECT_TRUE(book.matching("main", "missing", {}).empty());
  EXPECT_TRUE(book.matching("nobody", "redirect_uri", {}).empty());

  // Removal names the webview and the event as well as the id.
  book.remove("main", "redirect_uri", a);
  book.remove("main", "redirect_uri", 9999);  // unknown ids are ignored
  EXPECT_EQ(book.matching("main", "redirect_uri", {}), (std::vector<ListenerId>{b, c}));

  // Dropping a webview removes all its listeners, and webviews() then lists only the webviews that
  // still have some.
  book.drop_webview("main");
  EXPECT_TRUE(book.matching("main", "redirect_uri", {}).empty());
  EXPECT_EQ(book.webviews(), (std::vector<std::string>{"second"}));
}

// The event name goes in as a JSON string, so the quote in a"b arrives escaped. The registry entry
// stores the handler id and the target under the event name and listener id 3.
TEST(EventScripts, RegistryAndDispatchCarryTheirValuesAsJson) {
  std::string listen = listen_registry_script("a\"b", 3, {Kind::AnyLabel, "main"}, 77);
  EXPECT_NE(listen.find(R"(e="a\"b")"), std::string::npos);
  EXPECT_NE(listen.find(R"(r[e][3]={"handlerId":77,"target":{"kind":"AnyLabel","label":"main"}})"),
            std::string::npos);
  // The dispatch call carries the event name and payload as one JSON object, followed by the array
  // of listener ids to run.
  std::string dispatch = dispatch_script("redirect_uri", json("http://127.0.0.1:8042/?code=1"), {4, 9});
  EXPECT_NE(dispatch.find(R"(b.dispatchEvent({"event":"redirect_uri","payload":"http://127.0.0.1:8042/?code=1"},[4,9]))"),
            std::string::npos);
}

// The payload holds U+2028, which JSON allows raw but older JavaScript string literals do not.
// Building the item text once and passing it in must give the same script as passing the name and
// payload.
TEST(DispatchScript, TheSharedItemGivesTheSameScript) {
  json payload = {{"a", "b\u2028"}};
  auto item = event_item_text("e", payload);
  EXPECT_EQ(dispatch_script(item, {1, 2}), dispatch_script("e", payload, {1, 2}));
}

}  // namespace
}  // namespace appshell::windowshell
