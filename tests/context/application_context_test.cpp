// The application context's values and the context thread.
#include "context/application_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sodium.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/page_scripts.h"
#include "base/url.h"

namespace appshell::context {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const ApplicationContext& context() {
  static const ApplicationContext built = build_context(compiled_asset_bundle());
  return built;
}

TEST(ApplicationContext, HasOneWindowEntryWithThisApplicationsValues) {
  const auto& entries = context().config.windowEntries;
  ASSERT_EQ(entries.size(), 1u);
  const WindowEntry& main = entries.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Velmoor Varuri");
  EXPECT_EQ(main.width, 1440.0);
  EXPECT_EQ(main.height, 900.0);
  EXPECT_FALSE(main.create);
  EXPECT_FALSE(main.dragDropEnabled);
  EXPECT_TRUE(main.zoomHotkeysEnabled);
  // Every other option keeps the window shell's default.
  const WindowEntry defaults;
  EXPECT_EQ(main.x, defaults.x);
  EXPECT_EQ(main.y, defaults.y);
  EXPECT_EQ(main.center, defaults.center);
  EXPECT_EQ(main.resizable, defaults.resizable);
  EXPECT_EQ(main.maximizable, defaults.maximizable);
  EXPECT_EQ(main.minimizable, defaults.minimizable);
  EXPECT_EQ(main.closable, defaults.closable);
  EXPECT_EQ(main.fullscreen, defaults.fullscreen);
  EXPECT_EQ(main.focus, defaults.focus);
  EXPECT_EQ(main.maximized, defaults.maximized);
  EXPECT_EQ(main.visible, defaults.visible);
  EXPECT_EQ(main.decorations, defaults.decorations);
  EXPECT_EQ(main.alwaysOnTop, defaults.alwaysOnTop);
  EXPECT_EQ(main.devtools, defaults.devtools);
}

TEST(ApplicationContext, ConfigurationValues) {
  const ShellConfig& config = context().config;
  EXPECT_EQ(config.appName, "Velmoor Varuri");
  EXPECT_EQ(config.appVersion, "3.57.3");
  EXPECT_EQ(config.bundleId, "com.harrowfield.velm-app");
  EXPECT_TRUE(config.withGlobalApi);
  EXPECT_FALSE(config.contentPolicy.has_value());
  EXPECT_FALSE(config.freezeObjectPrototype);
  EXPECT_EQ(config.devServerUrl.to_string(), "http://localhost:8080/");
  EXPECT_EQ(config.devServerUrl.host, "localhost");
  EXPECT_EQ(config.devServerUrl.port, 8080);
  EXPECT_EQ(config.devServerUrl.path, "/");
  EXPECT_EQ(config.frontendDir, "../dist");
  EXPECT_EQ(config.macosMinimumVersion, "10.13");
  EXPECT_THAT(config.bundleIcons, testing::ElementsAre("icons/32x32.png", "icons/128x128.png",
                                                       "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"));
}

TEST(ApplicationContext, BundleIconsAreRealImages) {
  const std::filesystem::path root = APPSHELL_SOURCE_DIR;
  struct Expected {
    const char* path;
    unsigned size;  // 0: not a PNG
  };
  for (const Expected e : {Expected{"icons/32x32.png", 32}, Expected{"icons/128x128.png", 128},
                           Expected{"icons/128x128@2x.png", 256}}) {
    const std::string png = read_file(root / e.path);
    ASSERT_GE(png.size(), 24u) << e.path;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << e.path;
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    auto be32 = [&](std::size_t at) {
      return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
             (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
             (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), e.size) << e.path;
    EXPECT_EQ(be32(20), e.size) << e.path;
  }
  EXPECT_EQ(read_file(root / "icons/icon.icns").substr(0, 4), "icns");
  EXPECT_EQ(read_file(root / "icons/icon.ico").substr(0, 4), std::string("\0\0\1\0", 4));
}

TEST(ApplicationContext, ModuleSettingsHoldTheUpdaterSettingsInOrder) {
  const auto& settings = context().config.moduleSettings;
  ASSERT_TRUE(settings.is_object());
  ASSERT_EQ(settings.size(), 1u);
  ASSERT_TRUE(settings.contains("updater"));
  const auto& updater = settings["updater"];
  std::vector<std::string> keys;
  for (auto it = updater.begin(); it != updater.end(); ++it) keys.push_back(it.key());
  EXPECT_THAT(keys, testing::ElementsAre("endpoints", "pubkey"));

  ASSERT_TRUE(updater["endpoints"].is_array());
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string endpoint = updater["endpoints"][0].get<std::string>();
  EXPECT_EQ(endpoint, compiled_update_endpoint());
  auto url = Url::parse(endpoint);
  ASSERT_TRUE(url.ok()) << endpoint;
  EXPECT_EQ(url->scheme, "https");
  EXPECT_TRUE(endpoint.ends_with("/latest.json")) << endpoint;

  const std::string pubkey = updater["pubkey"].get<std::string>();
  EXPECT_EQ(pubkey, compiled_update_pubkey());
  EXPECT_EQ(pubkey.size(), 152u);
  // Standard base64 of the text of a minisign public-key file.
  std::vector<unsigned char> text(pubkey.size());
  std::size_t length = 0;
  ASSERT_EQ(sodium_base642bin(text.data(), text.size(), pubkey.data(), pubkey.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL),
            0);
  const std::string keyFile(reinterpret_cast<const char*>(text.data()), length);
  EXPECT_TRUE(keyFile.starts_with("untrusted comment: ")) << keyFile;
  const std::size_t lineEnd = keyFile.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  std::string keyLine = keyFile.substr(lineEnd + 1);
  while (!keyLine.empty() && (keyLine.back() == '\n' || keyLine.back() == '\r')) keyLine.pop_back();
  unsigned char key[64];
  std::size_t keyLength = 0;
  ASSERT_EQ(sodium_base642bin(key, sizeof key, keyLine.data(), keyLine.size(), nullptr, &keyLength, nullptr,
                              sodium_base64_VARIANT_ORIGINAL),
            0);
  EXPECT_EQ(keyLength, 42u);  // "Ed", an 8-byte key id, a 32-byte Ed25519 public key
  EXPECT_EQ(key[0], 'E');
  EXPECT_EQ(key[1], 'd');
}

TEST(ApplicationContext, PackageIdentity) {
  const PackageIdentity& identity = context().packageIdentity;
  EXPECT_EQ(identity.name, "Velmoor Varuri");
  EXPECT_EQ(identity.name, context().config.appName);
  EXPECT_NE(static_cast<const void*>(identity.name.data()), static_cast<const void*>(context().config.appName.data()))
      << "the name is a separate copy";
  EXPECT_EQ(identity.version, SemVer::parse("3.57.3").value());
  EXPECT_LT(identity.version, SemVer::parse("3.57.4").value());
  EXPECT_LT(identity.version, SemVer::parse("3.58.0").value());
  EXPECT_TRUE(identity.version.preRelease.empty());
  EXPECT_TRUE(identity.version.buildMetadata.empty());
  EXPECT_FALSE(identity.authors.empty());
  EXPECT_EQ(identity.description, "Velmoor Varuri");
  EXPECT_EQ(identity.packageName, "velm-app");
}

TEST(ApplicationContext, GlobalApiScriptsAreTheEightScriptsInOrder) {
  const auto scripts = context().globalApiScripts;
  ASSERT_EQ(scripts.size(), 8u);
  const char* stems[] = {"api_core", "api_dialog",  "api_fs",      "api_os",
                         "api_process", "api_shell", "api_updater", "api_window_state"};
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string_view text = page_script(stems[i]);
    EXPECT_EQ(scripts[i].data(), text.data()) << stems[i] << ": referred to in place, not copied";
    EXPECT_EQ(scripts[i], text);
    EXPECT_EQ(std::string(scripts[i]),
              read_file(std::filesystem::path(APPSHELL_SOURCE_DIR) / "context/scripts" / (std::string(stems[i]) + ".js")));
  }
}

TEST(ApplicationContext, WindowIconIs32By32Rgba) {
  const WindowIcon& icon = context().windowIcon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const std::string pixels = read_file(std::filesystem::path(APPSHELL_SOURCE_DIR) / "icons/32x32.rgba");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon.rgba.data()), icon.rgba.size()), pixels);
  // The corners are transparent, the middle of the drawing is not.
  EXPECT_EQ(icon.rgba[3], 0);
  EXPECT_GT(icon.rgba[(16 * 32 + 16) * 4 + 3], 0);
}

TEST(ApplicationContext, KeepsTheBundleAndTheFixedValues) {
  const AssetBundle bundle = compiled_asset_bundle();
  EXPECT_EQ(context().assets.table().entries.data(), bundle.table().entries.data());
  EXPECT_EQ(context().assets.table().entries.size(), bundle.table().entries.size());
  EXPECT_EQ(context().bridgePattern, BridgePattern::Direct);
}

TEST(ContextThread, BuildsTheSameContext) {
  const ApplicationContext built = build_context_on_context_thread(compiled_asset_bundle());
  EXPECT_EQ(built.config.appName, "Velmoor Varuri");
  EXPECT_EQ(built.config.windowEntries.size(), 1u);
  EXPECT_EQ(built.config.moduleSettings, context().config.moduleSettings);
  EXPECT_EQ(built.packageIdentity.version, context().packageIdentity.version);
  EXPECT_EQ(built.globalApiScripts.size(), 8u);
  EXPECT_EQ(built.windowIcon.rgba.size(), 4096u);
}

TEST(ContextThread, HasAnEightMebibyteStackAndItsName) {
  std::size_t stackSize = 0;
  std::string name;
  pthread_t thread{};
  run_on_context_thread([&] {
    thread = pthread_self();
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    ASSERT_EQ(pthread_attr_getstacksize(&attr, &stackSize), 0);
    pthread_attr_destroy(&attr);
    char buf[32] = {};
    ASSERT_EQ(pthread_getname_np(pthread_self(), buf, sizeof buf), 0);
    name = buf;
  });
  EXPECT_EQ(stackSize, 8388608u);
  EXPECT_EQ(name, "context-create");
  EXPECT_FALSE(pthread_equal(thread, pthread_self()));
}

TEST(ContextThreadDeathTest, AFailureWhileBuildingEndsTheProcessWithItsMessage) {
  EXPECT_DEATH(run_on_context_thread([] { throw std::runtime_error("the context could not be built: boom"); }),
               "the context could not be built: boom");
}

// Leaves no address space for an 8 MiB stack, then starts the context thread.
void start_context_thread_without_address_space() {
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + 2 * 1024 * 1024;
  const rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
  run_on_context_thread([] {});
}

TEST(ContextThreadDeathTest, AThreadThatCannotBeCreatedEndsTheProcess) {
  // pthread_create fails with EAGAIN when the stack cannot be mapped.
  EXPECT_DEATH(start_context_thread_without_address_space(),
               "unable to create thread with 8MiB stack: .*\\(os error [0-9]+\\)");
}

TEST(PageScripts, EveryScriptFileIsEmbeddedUnderItsStem) {
  const std::filesystem::path dir = std::filesystem::path(APPSHELL_SOURCE_DIR) / "context/scripts";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".js") continue;
    ++files;
    const std::string stem = entry.path().stem().string();
    const PageScript* script = find_page_script(stem);
    ASSERT_NE(script, nullptr) << stem;
    EXPECT_EQ(script->text, read_file(entry.path())) << stem;
    EXPECT_EQ(page_script(stem), script->text);
  }
  EXPECT_EQ(page_scripts().size(), files);
  for (std::size_t i = 1; i < page_scripts().size(); ++i) {
    EXPECT_LT(page_scripts()[i - 1].stem, page_scripts()[i].stem);
  }
  EXPECT_EQ(find_page_script("no_such_script"), nullptr);
  EXPECT_EQ(find_page_script(""), nullptr);
}

TEST(PageScriptsDeathTest, AMissingStemIsABuildErrorOfTheProgram) {
  EXPECT_DEATH(page_script("no_such_script"), "no page script named \"no_such_script\"");
}

}  // namespace
}  // namespace appshell::context
