#pragma once
// The application's default menu: an application submenu, File, Edit, View, Window
// and Help, every item a standard one. run_app builds it once, before the event loop
// runs, and installs it; "plugin:menu|create_default" builds further separate ones.
#include <optional>
#include <string>

#include "base/result.h"
#include "context/application_context.h"
#include "windowshell/menu.h"
#include "windowshell/menu_creator.h"

namespace appshell::windowshell {

class App;

// What the default menu takes from the application context.
struct DefaultMenuInputs {
  std::string package_name;  // PackageIdentity's name
  std::string version;       // PackageIdentity's version as text
  std::optional<std::string> copyright;  // ShellConfig::bundleCopyright
  std::optional<std::string> author;     // ShellConfig::bundleAuthor
};

DefaultMenuInputs default_menu_inputs(const context::ApplicationContext& context);

// Name and version, the copyright and a one-author list when configured; nothing else.
AboutDetails default_about_details(const DefaultMenuInputs& inputs);

// Builds the whole menu with `creator`, step by step; the first failing creation
// ends the build with its error.
Result<Menu> build_default_menu(const DefaultMenuInputs& inputs, MenuCreator& creator);

// The same for the running application, every creation on its main thread; About,
// Hide and Quit carry the name the system knows the running application by.
Result<Menu> build_default_menu(App& app);

// Makes `menu` the application's menu: shown through the platform's arrangement,
// with its Window and Help submenus registered by identifier (a missing one is
// skipped without a message).
void install_app_menu(App& app, Menu menu);

}  // namespace appshell::windowshell
