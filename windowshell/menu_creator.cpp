/*
 * Builds the menu model's records: ModelMenuCreator makes the ids and cleaned titles itself, and
 * MainThreadMenuCreator hands each of the three creations to another creator through
 * App::run_on_main and returns that creator's result.
 */
#include "windowshell/menu_creator.h"

#include "windowshell/app.h"
#include "windowshell/menu_title.h"

namespace appshell::windowshell {

Result<MenuItem> ModelMenuCreator::item(MenuRole role, std::optional<AboutDetails> about) {
  RoleTitle title = role_default_title(role);
  std::string text(title.text);
  // The name is appended before cleaning, so Quit with the name "Notes" gives "Quit Notes", and a
  // single "&" in the name is dropped.
  if (title.followed_by_app_name) text += app_name_;
  return MenuItem{next_menu_id(), role, clean_menu_title(text), std::move(about)};
}

Result<Submenu> ModelMenuCreator::submenu(std::string_view title, std::string id, std::vector<MenuItem> items) {
  if (id.empty()) id = next_menu_id();
  return Submenu{std::move(id), clean_menu_title(title), true, std::move(items)};
}

Result<Menu> ModelMenuCreator::menu(std::vector<Submenu> submenus) {
  return Menu{next_menu_id(), std::move(submenus)};
}

Result<MenuItem> MainThreadMenuCreator::item(MenuRole role, std::optional<AboutDetails> about) {
  // The capture by reference holds because the caller waits for the main thread's answer.
  return app_.run_on_main([&] { return inner_.item(role, std::move(about)); });
}

Result<Submenu> MainThreadMenuCreator::submenu(std::string_view title, std::string id, std::vector<MenuItem> items) {
  return app_.run_on_main([&] { return inner_.submenu(title, std::move(id), std::move(items)); });
}

Result<Menu> MainThreadMenuCreator::menu(std::vector<Submenu> submenus) {
  return app_.run_on_main([&] { return inner_.menu(std::move(submenus)); });
}

}  // namespace appshell::windowshell
