#include "context/application_context.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "base/os_error.h"
#include "context/page_scripts.h"

namespace appshell::context {

ApplicationContext build_context(AssetBundle assets) {
  ShellConfig config = app_shell_config();                       // 1
  AssetBundle ownAssets = std::move(assets);                      // 2: a view of constant tables
  PackageIdentity identity = make_package_identity(config);      // 3
  PermissionTable permissions = build_permission_table();        // 4
  const WindowIcon icon = window_icon();                         // 5
  const std::span<const std::string_view> scripts = global_api_scripts();  // 6
  return ApplicationContext{                                      // 7
      .config = std::move(config),
      .assets = std::move(ownAssets),
      .packageIdentity = std::move(identity),
      .permissionTable = std::move(permissions),
      .windowIcon = icon,
      .globalApiScripts = scripts,
      .bridgePattern = BridgePattern::Direct,
  };
}

namespace {

[[noreturn]] void fail_with_exception(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    fail_startup(e.what());
  } catch (...) {
    fail_startup("unknown failure while the application context was built");
  }
}

// `arg` is the job: a `const std::function<void()>*` that outlives the thread.
void* context_thread_main(void* arg) {
  const auto& job = *static_cast<const std::function<void()>*>(arg);
  // The thread's own record: its name, as the system shows it.
  pthread_setname_np(pthread_self(), kContextThreadName);
  try {
    job();
  } catch (...) {
    // A failure while the context is built ends the process with its own message.
    fail_with_exception(std::current_exception());
  }
  return nullptr;
}

[[noreturn]] void fail_thread_creation(int error) {
  fail_startup("unable to create thread with 8MiB stack: " + os_error_text(error));
}

}  // namespace

void run_on_context_thread(const std::function<void()>& job) {
  pthread_attr_t attr;
  if (const int rc = pthread_attr_init(&attr); rc != 0) fail_thread_creation(rc);
  if (const int rc = pthread_attr_setstacksize(&attr, kContextThreadStackSize); rc != 0) {
    pthread_attr_destroy(&attr);
    fail_thread_creation(rc);
  }
  pthread_t thread;
  const int rc =
      pthread_create(&thread, &attr, context_thread_main, const_cast<void*>(static_cast<const void*>(&job)));
  pthread_attr_destroy(&attr);
  if (rc != 0) fail_thread_creation(rc);
  if (const int jr = pthread_join(thread, nullptr); jr != 0) {
    fail_startup(std::string("failed to join the context thread: ") + std::strerror(jr));
  }
}

ApplicationContext build_context_on_context_thread(AssetBundle assets) {
  // The result slot shared with the context thread; read only after it has ended.
  std::optional<ApplicationContext> slot;
  // `assets` is moved in, not copied: the thread has ended before this call returns.
  run_on_context_thread([&slot, &assets] { slot.emplace(build_context(std::move(assets))); });
  if (!slot) fail_startup("the context thread ended without an application context");
  return std::move(*slot);
}

}  // namespace appshell::context
