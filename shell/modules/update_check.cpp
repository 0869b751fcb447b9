/*
 * Reads the check command's options, validates the request headers, and walks the updater's
 * endpoints one at a time until one yields a release manifest. run_update_check validates up
 * front, then hands look_up_release a base request and an answer callback. An EndpointWalk, owned
 * through a shared_ptr, builds each address, fetches it, and decides from the reply whether to
 * stop or go on. On a found release the answer picks the platform archive, checks that the version
 * is offered, stores a PendingUpdate through `keep`, and answers the page with its resource id and
 * the release details.
 */
#include "shell/modules/update_check.h"

#include <limits>
#include <memory>
#include <utility>

#include "base/ascii.h"
#include "base/url.h"
#include "shell/modules/update_address.h"

namespace appshell::shell {
namespace {

using Json = nlohmann::ordered_json;

// The token characters of HTTP field names: letters, digits and these fifteen symbols.
bool is_token_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool valid_header_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!is_token_char(static_cast<unsigned char>(c))) return false;
  return true;
}

// Visible bytes, blanks, tabs and bytes above 0x7F; no other control byte.
bool valid_header_value(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab is the only control byte let through and DEL is refused; CR and LF fail, so a value
    // cannot split into further header lines.
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

Result<HeaderList> read_header_pairs(const windowshell::Args& args, RepeatedHeader repeated) {
  HeaderList headers;
  const nlohmann::json* given = args.find("headers");
  // No `headers` argument gives an empty list.
  if (given == nullptr) return headers;
  const char* expected = "expected an array of [name, value] text pairs";
  if (!given->is_array()) return args.invalid("headers", expected);
  for (const nlohmann::json& pair : *given) {
    // One malformed pair fails the whole list with the same message; nothing partial is returned.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return args.invalid("headers", expected);
    std::string name = pair[0].get<std::string>(), value = pair[1].get<std::string>();
    if (repeated == RepeatedHeader::Adds) {
      headers.emplace_back(std::move(name), std::move(value));
      continue;
    }
    // Replaces: a case-insensitive match keeps the earlier entry's name and position and takes the
    // new value, e.g. [["X-Key","1"],["x-key","2"]] gives the single header X-Key: 2.
    auto same = std::find_if(headers.begin(), headers.end(),
                             [&](const auto& header) { return ascii::equals_ignoring_case(header.first, name); });
    if (same != headers.end()) same->second = std::move(value);
    else headers.emplace_back(std::move(name), std::move(value));
  }
  return headers;
}

Result<std::optional<std::chrono::milliseconds>> read_timeout(const windowshell::Args& args) {
  if (args.find("timeout") == nullptr) return std::optional<std::chrono::milliseconds>{};
  Result<std::uint64_t> ms = args.integer<std::uint64_t>("timeout", "expected a non-negative integer of milliseconds");
  if (!ms) return Error{ms.error()};
  // Values beyond what milliseconds::rep can hold are clamped to its largest value rather than
  // wrapping to a negative duration.
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max());
  return std::optional<std::chrono::milliseconds>(
      std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(*ms > most ? most : *ms)));
}

Result<HeaderList> request_headers(const HeaderList& given, std::string_view default_accept) {
  bool accept = false;
  for (const auto& [name, value] : given) {
    if (!valid_header_name(name)) return Error{"invalid HTTP header name"};
    if (!valid_header_value(value)) return Error{"failed to parse header value"};
    // Accept is found case-insensitively, and every header is checked before the copy is made; the
    // default Accept goes after the given headers.
    accept = accept || ascii::equals_ignoring_case(name, "Accept");
  }
  HeaderList headers = given;
  if (!accept) headers.emplace_back("Accept", std::string(default_accept));
  return headers;
}

namespace {

// Walks the endpoints one request at a time; each answer takes the next step.
class EndpointWalk : public std::enable_shared_from_this<EndpointWalk> {
 public:
  using Done = std::function<void(Result<std::optional<FoundRelease>>)>;

  // Copies what it needs from `facts`, so `facts` need not outlive the asynchronous walk.
  EndpointWalk(const UpdaterFacts& facts, std::string target, HttpRequest base, Fetch fetch, Done done)
      : endpoints_(facts.endpoints),
        version_(facts.current_version.to_string()),
        target_(std::move(target)),
        arch_(facts.words.arch),
        bundle_type_(facts.words.bundle_type),
        base_(std::move(base)),
        fetch_(std::move(fetch)),
        done_(std::move(done)) {}

  void step() {
    // All endpoints tried: the latest transport or manifest failure is reported; non-2xx replies
    // record none, so when only those occurred the generic message is given.
    if (next_ == endpoints_.size()) {
      if (failure_) return done_(Error{*failure_});
      return done_(Error{"Could not fetch a valid release JSON from the remote"});
    }
    const std::string address =
        release_address(endpoints_[next_++], {version_, target_, arch_, bundle_type_});
    Result<Url> url = Url::parse(address);
    // An endpoint that does not form a URL ends the walk at once; later endpoints are not tried.
    if (!url) return done_(Error{url.error()});
    HttpRequest request = base_;
    request.url = url->to_string();
    request.max_body = kMaxManifestBytes;
    // The callback holds a shared_ptr to the walk, which keeps it alive between fetches;
    // shared_from_this needs the walk to be owned by a shared_ptr, as look_up_release makes it.
    fetch_(std::move(request), [self = shared_from_this()](Result<HttpReply> reply) { self->answered(std::move(reply)); });
  }

 private:
  void answered(Result<HttpReply> reply) {
    if (!reply) {
      failure_ = reply.error();
      return step();
    }
    const long status = reply->head.status;
    // A non-2xx status moves on without recording a failure; 204, inside the range, means no
    // update.
    if (status < 200 || status > 299) return step();
    if (status == 204) return done_(std::optional<FoundRelease>{});
    Result<ReceivedJson> json = decode_release_json(reply->body);
    // Undecodable JSON stops the walk, while a manifest that decodes but does not read moves on to
    // the next endpoint.
    if (!json) return done_(Error{json.error()});
    Result<ReleaseManifest> manifest = read_release_manifest(*json);
    if (!manifest) {
      failure_ = manifest.error();
      return step();
    }
    done_(std::optional<FoundRelease>(FoundRelease{std::move(*manifest), std::move(json->value)}));
  }

  const std::vector<std::string> endpoints_;
  const std::string version_, target_, arch_, bundle_type_;
  const HttpRequest base_;
  const Fetch fetch_;
  const Done done_;
  // Index of the next endpoint to ask; failure_ keeps the latest recorded error.
  std::size_t next_ = 0;
  std::optional<std::string> failure_;
};

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Result<CheckOptions> read_check_options(const windowshell::Args& args) {
  CheckOptions options;
  // Options are read in order and the first bad one's error is returned; repeated header names
  // replace earlier ones.
  Result<HeaderList> headers = read_header_pairs(args, RepeatedHeader::Replaces);
  if (!headers) return Error{headers.error()};
  options.headers = std::move(*headers);
  Result<std::optional<std::chrono::milliseconds>> timeout = read_timeout(args);
  if (!timeout) return Error{timeout.error()};
  options.timeout = *timeout;
  Result<std::optional<std::string>> proxy = args.optional_string("proxy");
  if (!proxy) return Error{proxy.error()};
  if (*proxy) {
    Result<Url> url = Url::parse(**proxy);
    if (!url) return Error{url.error()};
    options.proxy = url->to_string();
  }
  Result<std::optional<std::string>> target = args.optional_string("target");
  if (!target) return Error{target.error()};
  options.target = std::move(*target);
  Result<bool> downgrades = args.optional_boolean("allowDowngrades", false);
  if (!downgrades) return Error{downgrades.error()};
  options.allow_downgrades = *downgrades;
  return options;
}

Result<HeaderList> release_request_headers(const HeaderList& given) { return request_headers(given, "application/json"); }

void look_up_release(const UpdaterFacts& facts, const std::string& target, HttpRequest base, Fetch fetch,
                     std::function<void(Result<std::optional<FoundRelease>>)> done) {
  // Once this temporary shared_ptr is gone, the walk lives on only through the fetch callback's
  // capture.
  std::make_shared<EndpointWalk>(facts, target, std::move(base), std::move(fetch), std::move(done))->step();
}

void run_update_check(const UpdaterFacts& facts, CheckOptions options,
                      std::optional<std::filesystem::path> bundle_path, Fetch fetch, KeepPending keep,
                      std::function<void(Result<nlohmann::ordered_json>)> done) {
  // Both checks run before any request, so a missing endpoint list or bundle path fetches nothing.
  if (facts.endpoints.empty()) return done(Error{"Updater does not have any endpoints set."});
  if (!bundle_path) return done(Error{"Failed to determine updater package extract path."});
  Result<HeaderList> headers = release_request_headers(options.headers);
  if (!headers) return done(Error{headers.error()});
  // Without a given target, the platform's os word goes into the addresses.
  const std::string target = options.target ? *options.target : std::string(facts.words.os);
  HttpRequest base{.url = {}, .headers = std::move(*headers), .timeout = options.timeout, .proxy = options.proxy,
                   .max_body = {}};
  // The answer captures its own copies of the facts it uses, since it runs later, where the last
  // fetch answered; options.target stays optional for the archive choice.
  auto answer = [current = facts.current_version, words = facts.words, options, bundle = std::move(*bundle_path),
                 keep = std::move(keep), done](Result<std::optional<FoundRelease>> found) mutable {
    if (!found) return done(Error{found.error()});
    if (!*found) return done(Json(nullptr));
    FoundRelease& release = **found;
    // The archive is chosen before the version is compared, so a manifest without a usable archive
    // is an error even when the release would not be offered.
    Result<ReleaseArchive> archive = choose_release_archive(release.manifest, options.target, words);
    if (!archive) return done(Error{archive.error()});
    if (!release_is_offered(current, release.manifest.version, options.allow_downgrades)) return done(Json(nullptr));
    Json date = nullptr;
    if (release.manifest.pub_date) {
      Result<std::string> written = release.manifest.pub_date->format();
      if (!written) return done(Error{"Failed to format date"});
      date = *written;
    }
    auto pending = std::make_shared<PendingUpdate>();
    pending->current_version = current;
    pending->version = release.manifest.version;
    pending->date = release.manifest.pub_date;
    pending->notes = release.manifest.notes;
    // pending takes release.json here, before the result moves it.
    pending->raw_json = release.json;
    pending->download_url = archive->url;
    pending->signature = archive->signature;
    pending->headers = options.headers;
    pending->timeout = options.timeout;
    pending->proxy = options.proxy;
    pending->bundle_path = bundle;
    const windowshell::ResourceId rid = keep(pending);
    Json result = Json::object();
    result["rid"] = rid;
    result["currentVersion"] = current.to_string();
    result["version"] = release.manifest.version.to_string();
    result["date"] = std::move(date);
    result["body"] = optional_text(release.manifest.notes);
    result["rawJson"] = std::move(release.json);
    done(std::move(result));
  };
  look_up_release(facts, target, std::move(base), std::move(fetch), std::move(answer));
}

}  // namespace appshell::shell
