// "check" of the updater against scripted endpoints: the walk over the endpoints, the
// request headers, the options, and the answer with its kept PendingUpdate.
#include "shell/modules/update_check.h"

#include <gtest/gtest.h>

#include <map>

namespace appshell::shell {
namespace {

using Json = nlohmann::ordered_json;

// An endpoint's scripted answer: a status and body, or a request failure.
struct Scripted {
  // Defaults to 200 with an empty body, so a row only needs the fields that differ.
  long status = 200;
  std::string body;
  std::string failure;  // non-empty: the request fails with it
};

// Collects each request the fake fetch receives, each PendingUpdate handed to keep, and the final
// answer if one came.
struct CheckRun {
  std::vector<HttpRequest> requests;
  std::vector<std::shared_ptr<PendingUpdate>> kept;
  std::optional<Result<Json>> answer;
};

// The platform key linux-x86_64 matches the target and arch in facts(), so this manifest offers
// 4.0.0 over 3.57.3.
constexpr const char* kValid = R"({"version":"4.0.0","notes":"n","pub_date":"2024-05-01T12:00:00+02:00",
  "platforms":{"linux-x86_64":{"url":"https://d/new.tgz","signature":"sig"}}})";

// SemVer::parse is dereferenced directly, so callers pass a version that parses.
UpdaterFacts facts(std::vector<std::string> endpoints, const char* current = "3.57.3") {
  return {std::move(endpoints), "key", *SemVer::parse(current), {"linux", "x86_64", "app"}};
}

// Runs one check synchronously: the fake fetch answers inside the call, so run is complete when it
// returns.
CheckRun check(const UpdaterFacts& facts, std::map<std::string, Scripted> answers, nlohmann::json args = nlohmann::json::object()) {
  CheckRun run;
  // The reader is named for the "check" command, the name that appears in argument error texts.
  windowshell::Args reader(args, "check");
  Result<CheckOptions> options = read_check_options(reader);
  // The options are used after this check, so callers pass arguments that read.
  EXPECT_TRUE(options.ok()) << options.error();
  Fetch fetch = [&](HttpRequest request, ReplyHandler handler) {
    run.requests.push_back(request);
    auto found = answers.find(request.url);
    // A URL without a scripted answer gets 404 and an empty body.
    Scripted scripted = found == answers.end() ? Scripted{404, "", ""} : found->second;
    // A scripted failure reaches the handler as an Error instead of a reply.
    if (!scripted.failure.empty()) return handler(Error{scripted.failure});
    handler(HttpReply{{scripted.status, {}}, scripted.body});
  };
  KeepPending keep = [&](std::shared_ptr<PendingUpdate> pending) {
    run.kept.push_back(pending);
    // Returns the kept count plus 6, so the first PendingUpdate gets 7, the "rid" seen in the
    // answer.
    return static_cast<windowshell::ResourceId>(run.kept.size() + 6);
  };
  // /opt/velm is the bundle path later found in the kept PendingUpdate.
  run_update_check(facts, std::move(*options), std::filesystem::path("/opt/velm"), fetch, keep,
                   [&](Result<Json> answer) { run.answer = std::move(answer); });
  return run;
}

// The page's headers argument: an array of [name, value] arrays.
nlohmann::json pairs(const HeaderList& headers) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [name, value] : headers) out.push_back(nlohmann::json::array({name, value}));
  return out;
}

// Reduces an answer to "(no answer)", "error: <text>", "null" or "release <version>", which rows
// match by prefix.
std::string outcome(const CheckRun& run) {
  if (!run.answer) return "(no answer)";
  if (!*run.answer) return "error: " + run.answer->error();
  return run.answer->value().is_null() ? "null" : "release " + run.answer->value()["version"].get<std::string>();
}

TEST(UpdateCheck, WalksTheEndpointsInOrder) {
  const std::string a = "https://a.example/x", b = "https://b.example/x";
  struct Case {
    const char* name;
    std::map<std::string, Scripted> answers;
    std::string outcome;
    std::size_t requests;
  };
  // Rows show that 204 ends the walk with null and statuses outside 2xx move on. A request failure
  // is kept and reported if no later endpoint yields a release, replacing the generic text. A
  // later 2xx body that cannot be read as a manifest replaces that failure, and a body that is not
  // JSON ends the walk at once.
  const Case cases[] = {
      {"204 ends at once", {{a, {204, "", ""}}, {b, {200, kValid, ""}}}, "null", 1},
      {"404 then valid", {{a, {404, "", ""}}, {b, {200, kValid, ""}}}, "release 4.0.0", 2},
      {"every endpoint outside 2xx", {{a, {500, kValid, ""}}, {b, {404, "", ""}}},
       "error: Could not fetch a valid release JSON from the remote", 2},
      {"a failure is remembered", {{a, {0, "", "Connection refused"}}, {b, {404, "", ""}}}, "error: Connection refused", 2},
      {"the last failure wins", {{a, {0, "", "first"}}, {b, {200, "{}", ""}}}, "error: missing field `version`", 2},
      {"a later manifest forgets failures", {{a, {0, "", "first"}}, {b, {200, kValid, ""}}}, "release 4.0.0", 2},
      {"a body that is not JSON ends at once", {{a, {200, "<html>", ""}}, {b, {200, kValid, ""}}},
       "error: error decoding response body: ", 1},
      {"a 2xx other than 204 is read", {{a, {203, kValid, ""}}}, "release 4.0.0", 1},
  };
  for (const Case& c : cases) {
    CheckRun run = check(facts({a, b}), c.answers);
    EXPECT_TRUE(outcome(run).starts_with(c.outcome)) << c.name << ": " << outcome(run);
    // The request count shows where the walk stopped, e.g. 1 when the first endpoint's 204 ends
    // it.
    EXPECT_EQ(run.requests.size(), c.requests) << c.name;
  }
}

TEST(UpdateCheck, RefusesBeforeAnyRequest) {
  struct Case {
    UpdaterFacts facts;
    nlohmann::json args;
    std::string message;
  };
  // No endpoints, header names with a space or empty, and values with CR LF or DEL are refused. In
  // the last row "99999" lands in the port position of the address, and only the fact of failure
  // is checked.
  const Case cases[] = {
      {facts({}), nlohmann::json::object(), "Updater does not have any endpoints set."},
      {facts({"https://a.example/x"}), {{"headers", pairs({{"Bad Name", "v"}})}}, "invalid HTTP header name"},
      {facts({"https://a.example/x"}), {{"headers", pairs({{"", "v"}})}}, "invalid HTTP header name"},
      {facts({"https://a.example/x"}), {{"headers", pairs({{"X-A", "line\r\nInjected: 1"}})}}, "failed to parse header value"},
      {facts({"https://a.example/x"}), {{"headers", pairs({{"X-A", "del\x7f"}})}}, "failed to parse header value"},
      {facts({"https://a.example:{{target}}/x"}), {{"target", "99999"}}, ""},
  };
  for (const Case& c : cases) {
    CheckRun run = check(c.facts, {}, c.args);
    // An answer must have come, and it must be an error.
    ASSERT_TRUE(run.answer && !*run.answer) << c.args.dump();
    if (!c.message.empty()) {
      EXPECT_EQ(run.answer->error(), c.message);
    }
    // Every refusal here happens before any request is sent.
    EXPECT_TRUE(run.requests.empty()) << c.args.dump();
  }
}

TEST(UpdateCheck, SendsTheHeadersTheLimitAndTheProxy) {
  // The expected address after substitution, with the version "3.57.3+b" encoded as 3.57.3%2Bb.
  const std::string a = "https://a.example/3.57.3%2Bb/linux/x86_64/app";
  struct Case {
    nlohmann::json args;
    HeaderList headers;
  };
  // Accept: application/json is appended unless the page gives accept in any case. Names equal
  // ignoring case merge into one header with the first spelling and position and the last value,
  // so X-A 1, x-a 2 gives X-A 2. Empty values, tabs and non-ASCII bytes are allowed.
  const Case cases[] = {
      {nlohmann::json::object(), {{"Accept", "application/json"}}},
      {{{"headers", pairs({{"X-Token", "t"}})}}, {{"X-Token", "t"}, {"Accept", "application/json"}}},
      {{{"headers", pairs({{"accept", "text/plain"}, {"X-A", "1"}, {"x-a", "2"}})}}, {{"accept", "text/plain"}, {"X-A", "2"}}},
      {{{"headers", pairs({{"X-Empty", ""}, {"X-Tab", "a\tb"}, {"X-Utf8", "\xc3\xa9"}})}},
       {{"X-Empty", ""}, {"X-Tab", "a\tb"}, {"X-Utf8", "\xc3\xa9"}, {"Accept", "application/json"}}},
  };
  for (const Case& c : cases) {
    nlohmann::json args = c.args;
    // Each row also gets a timeout and a proxy, to show both reach the request.
    args["timeout"] = 250;
    args["proxy"] = "http://127.0.0.1:3128";
    CheckRun run = check(facts({"https://a.example/{{current_version}}/{{target}}/{{arch}}/{{bundle_type}}"}, "3.57.3+b"),
                    {{a, {204, "", ""}}}, args);
    ASSERT_EQ(run.requests.size(), 1u) << outcome(run);
    EXPECT_EQ(run.requests[0].url, a);
    EXPECT_EQ(run.requests[0].headers, c.headers) << args.dump();
    EXPECT_EQ(run.requests[0].timeout, std::chrono::milliseconds(250));
    // The proxy is normalised with a trailing slash.
    EXPECT_EQ(run.requests[0].proxy, "http://127.0.0.1:3128/");
    // The manifest body is bounded by kMaxManifestBytes.
    EXPECT_EQ(run.requests[0].max_body, kMaxManifestBytes);
  }
}

TEST(UpdateCheck, ReadsItsOptions) {
  struct Case {
    nlohmann::json args;
    bool ok;
  };
  // Per the rows, timeout must be a non-negative integer (0 allowed), proxy a URL in text, target
  // text, allowDowngrades a boolean, and headers an array of two-text arrays or null.
  const Case cases[] = {
      {{{"timeout", 0}}, true},          {{{"timeout", -1}}, false},         {{{"timeout", 1.5}}, false},
      {{{"proxy", "not a url"}}, false}, {{{"proxy", 5}}, false},            {{{"target", 5}}, false},
      {{{"allowDowngrades", "yes"}}, false}, {{{"headers", nlohmann::json::parse(R"([["a"]])")}}, false},
      {{{"headers", nlohmann::json::parse(R"([["a", 1]])")}}, false},
      {{{"headers", "X-A: 1"}}, false},  {{{"headers", nullptr}}, true},
  };
  for (const Case& c : cases) {
    windowshell::Args reader(c.args, "check");
    EXPECT_EQ(read_check_options(reader).ok(), c.ok) << c.args.dump();
  }
}

// The page's header and timeout are carried into the kept PendingUpdate.
TEST(UpdateCheck, AnswersTheReleaseAndKeepsItsPendingUpdate) {
  const std::string a = "https://a.example/x";
  CheckRun run = check(facts({a}), {{a, {200, kValid, ""}}}, {{"headers", pairs({{"X-Token", "t"}})}, {"timeout", 900}});
  ASSERT_TRUE(run.answer && *run.answer) << outcome(run);
  // ordered_json keeps key order: rid, currentVersion, version, date from pub_date, body from
  // notes, then rawJson, the manifest as received.
  EXPECT_EQ(run.answer->value().dump(),
            R"({"rid":7,"currentVersion":"3.57.3","version":"4.0.0","date":"2024-05-01T12:00:00+02:00","body":"n",)"
            R"("rawJson":{"version":"4.0.0","notes":"n","pub_date":"2024-05-01T12:00:00+02:00",)"
            R"("platforms":{"linux-x86_64":{"url":"https://d/new.tgz","signature":"sig"}}}})");
  // Exactly one PendingUpdate is kept for the offered release.
  ASSERT_EQ(run.kept.size(), 1u);
  const PendingUpdate& pending = *run.kept[0];
  EXPECT_EQ(pending.download_url, "https://d/new.tgz");
  EXPECT_EQ(pending.signature, "sig");
  EXPECT_EQ(pending.headers, (HeaderList{{"X-Token", "t"}}));
  EXPECT_EQ(pending.timeout, std::chrono::milliseconds(900));
  EXPECT_EQ(pending.bundle_path, "/opt/velm");
  EXPECT_EQ(pending.version.to_string(), "4.0.0");
}

TEST(UpdateCheck, OffersOnlyNewerReleasesButChecksThePlatformFirst) {
  const std::string a = "https://a.example/x";
  // The platform entry here is a [url, signature] array instead of kValid's object; rows expecting
  // a release show this form is read too.
  auto manifest = [](const char* version, const char* key) {
    return std::string(R"({"version":")") + version + R"(","platforms":{")" + key + R"(":["https://d/a","s"]}})";
  };
  struct Case {
    std::string body;
    nlohmann::json args;
    std::string outcome;
  };
  // An equal version is never offered, even with allowDowngrades, and an older one only with it. A
  // missing platform is an error even for an older version, which would otherwise give null.
  // "target" replaces the whole linux-x86_64 key.
  const Case cases[] = {
      {manifest("3.57.3", "linux-x86_64"), nlohmann::json::object(), "null"},
      {manifest("3.57.2", "linux-x86_64"), nlohmann::json::object(), "null"},
      {manifest("3.57.2", "linux-x86_64"), {{"allowDowngrades", true}}, "release 3.57.2"},
      {manifest("3.57.3", "linux-x86_64"), {{"allowDowngrades", true}}, "null"},
      {manifest("3.57.2", "darwin-x86_64"), nlohmann::json::object(), "error: None of the fallback platforms"},
      {manifest("9.0.0", "custom"), {{"target", "custom"}}, "release 9.0.0"},
      {manifest("1.0.0", "linux-x86_64"), {{"target", "custom"}}, "error: the platform `custom` was not found"},
  };
  for (const Case& c : cases) {
    CheckRun run = check(facts({a}), {{a, {200, c.body, ""}}}, c.args);
    EXPECT_TRUE(outcome(run).starts_with(c.outcome)) << c.body << " " << c.args.dump() << ": " << outcome(run);
    // A PendingUpdate is kept exactly when a release is answered.
    EXPECT_EQ(run.kept.size(), c.outcome.starts_with("release") ? 1u : 0u);
  }
}

}  // namespace
}  // namespace appshell::shell
