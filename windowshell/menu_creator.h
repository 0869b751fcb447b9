#pragma once
// Makes the parts of a menu one creation at a time. Any creation may fail; the first
// failure ends the build that asked for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "windowshell/menu.h"

namespace appshell::windowshell {

class App;

class MenuCreator {
 public:
  virtual ~MenuCreator() = default;
  // A standard item: its title is its role's default title.
  virtual Result<MenuItem> item(MenuRole role, std::optional<AboutDetails> about) = 0;
  // `id` empty: a generated one.
  virtual Result<Submenu> submenu(std::string_view title, std::string id, std::vector<MenuItem> items) = 0;
  virtual Result<Menu> menu(std::vector<Submenu> submenus) = 0;
};

// The model's own records: generated identifiers, every title cleaned; About, Hide
// and Quit take `app_name`, the name the system knows the running application by.
class ModelMenuCreator final : public MenuCreator {
 public:
  explicit ModelMenuCreator(std::string app_name) : app_name_(std::move(app_name)) {}
  Result<MenuItem> item(MenuRole role, std::optional<AboutDetails> about) override;
  Result<Submenu> submenu(std::string_view title, std::string id, std::vector<MenuItem> items) override;
  Result<Menu> menu(std::vector<Submenu> submenus) override;

 private:
  std::string app_name_;
};

// Menus are made on the main thread only: each creation of `inner` runs there, at
// once on the main thread, else posted to it while the caller waits (an error once
// the loop is gone).
class MainThreadMenuCreator final : public MenuCreator {
 public:
  MainThreadMenuCreator(App& app, MenuCreator& inner) : app_(app), inner_(inner) {}
  Result<MenuItem> item(MenuRole role, std::optional<AboutDetails> about) override;
  Result<Submenu> submenu(std::string_view title, std::string id, std::vector<MenuItem> items) override;
  Result<Menu> menu(std::vector<Submenu> submenus) override;

 private:
  App& app_;
  MenuCreator& inner_;
};

}  // namespace appshell::windowshell
