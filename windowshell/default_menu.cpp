/*
 * Builds the standard application menu through a MenuCreator and installs it. The build creates
 * each submenu in turn, stops at the first error, and assembles the application submenu, File,
 * Edit, View, Window and Help into one menu. The App overload first asks the main thread for the
 * application name and routes every creation there. Installing shares the finished menu with the
 * app, registers its Window and Help submenus, and hands the platform arrangement to the backend.
 */
#include "windowshell/default_menu.h"

#include <utility>
#include <vector>

#include "windowshell/app.h"
#include "windowshell/menu_arrangement.h"

namespace appshell::windowshell {

namespace {

using enum MenuRole;

// The items of `roles`, in order; the first failure ends them.
Result<std::vector<MenuItem>> items_of(MenuCreator& creator, std::initializer_list<MenuRole> roles) {
  std::vector<MenuItem> out;
  for (MenuRole role : roles) {
    // Standard items get no About details; only the About item below receives them.
    auto item = creator.item(role, std::nullopt);
    if (!item) return Error{item.error()};
    out.push_back(std::move(item).value());
  }
  return out;
}

Result<Submenu> submenu_of(MenuCreator& creator, std::string_view title, std::string id,
                           Result<std::vector<MenuItem>> items) {
  // A failure from items_of passes through unchanged, and no submenu is created.
  if (!items) return Error{items.error()};
  return creator.submenu(title, std::move(id), std::move(items).value());
}

}  // namespace

DefaultMenuInputs default_menu_inputs(const context::ApplicationContext& context) {
  return {context.packageIdentity.name, context.packageIdentity.version.to_string(), context.config.bundleCopyright,
          context.config.bundleAuthor};
}

AboutDetails default_about_details(const DefaultMenuInputs& inputs) {
  AboutDetails about;
  about.name = inputs.package_name;
  about.version = inputs.version;
  about.copyright = inputs.copyright;
  // Only a configured author yields an authors list; without one, authors keeps its default.
  if (inputs.author) about.authors = std::vector<std::string>{*inputs.author};
  return about;
}

Result<Menu> build_default_menu(const DefaultMenuInputs& inputs, MenuCreator& creator) {
  AboutDetails about = default_about_details(inputs);

  // Only Window and Help carry identifiers, so install_app_menu can find them; every other submenu
  // is created with an empty id.
  auto window = submenu_of(creator, "Window", std::string(kWindowMenuId),
                           items_of(creator, {Minimize, Zoom, Separator, CloseWindow}));
  if (!window) return Error{window.error()};
  auto help = creator.submenu("Help", std::string(kHelpMenuId), {});
  if (!help) return Error{help.error()};

  auto about_item = creator.item(About, std::move(about));
  if (!about_item) return Error{about_item.error()};
  auto rest = items_of(creator, {Separator, Services, Separator, Hide, HideOthers, Separator, Quit});
  if (!rest) return Error{rest.error()};
  std::vector<MenuItem> app_items{std::move(about_item).value()};
  for (MenuItem& item : rest.value()) app_items.push_back(std::move(item));
  // Titled with the package name, with About first and the rest after it in the listed order.
  auto application = creator.submenu(inputs.package_name, {}, std::move(app_items));
  if (!application) return Error{application.error()};

  auto file = submenu_of(creator, "File", {}, items_of(creator, {CloseWindow}));
  if (!file) return Error{file.error()};
  auto edit = submenu_of(creator, "Edit", {},
                         items_of(creator, {Undo, Redo, Separator, Cut, Copy, Paste, SelectAll}));
  if (!edit) return Error{edit.error()};
  auto view = submenu_of(creator, "View", {}, items_of(creator, {ToggleFullScreen}));
  if (!view) return Error{view.error()};

  std::vector<Submenu> submenus;
  // Each part was checked above, so every value() holds; this list, not the order of creation,
  // sets the menu's order.
  for (auto* part : {&application, &file, &edit, &view, &window, &help}) submenus.push_back(std::move(*part).value());
  return creator.menu(std::move(submenus));
}

Result<Menu> build_default_menu(App& app) {
  auto name = app.run_on_main([&app] { return app.backend().application_name(); });
  if (!name) return Error{name.error()};
  ModelMenuCreator model(std::move(name).value());
  MainThreadMenuCreator creator(app, model);
  return build_default_menu(default_menu_inputs(app.context()), creator);
}

void install_app_menu(App& app, Menu menu) {
  auto shared = std::make_shared<const Menu>(std::move(menu));
  // Both lookups search the shared menu that the app keeps, not the moved-from argument.
  InstalledMenu installed{shared, find_submenu(*shared, kWindowMenuId), find_submenu(*shared, kHelpMenuId)};
  app.set_installed_menu(installed);
  // The quit callback exits with code 0 and captures the app by reference, so the app must outlive
  // the installed menu.
  app.backend().install_app_menu(arrange_menu(*shared, target_menu_arrangement()), [&app] { app.exit(0); });
}

}  // namespace appshell::windowshell
