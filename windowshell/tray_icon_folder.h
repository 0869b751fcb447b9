#pragma once
// The folder of one tray icon's pictures. A desktop tray takes an icon's picture by
// file path, so each picture is written as a file to a private folder (mode 0700,
// made with a random name under a parent folder); the folder and every file written
// there go with the object, when the icon goes or at the latest when the
// application exits. Only names it made itself are ever removed.
#include <memory>
#include <string>
#include <vector>

#include "base/http_response.h"
#include "base/result.h"

namespace appshell::windowshell {

// The parent used unless a page names another: $TMPDIR when it is an absolute path,
// else "/tmp".
std::string default_tray_icon_parent();

// `path` if it can hold a tray's folder: an absolute path of an existing folder.
Result<void> check_tray_icon_parent(const std::string& path);

class TrayIconFolder {
 public:
  // A new folder under `parent`.
  static Result<std::unique_ptr<TrayIconFolder>> make(const std::string& parent);
  ~TrayIconFolder();
  TrayIconFolder(const TrayIconFolder&) = delete;
  TrayIconFolder& operator=(const TrayIconFolder&) = delete;

  const std::string& path() const { return path_; }
  // A new file holding `bytes` ("icon-N.png", readable by its owner only): its path.
  Result<std::string> write(const Bytes& bytes);
  // Removes a file that write() made; any other path is left alone.
  void remove(const std::string& file);

 private:
  explicit TrayIconFolder(std::string path) : path_(std::move(path)) {}

  std::string path_;
  unsigned next_ = 1;
  std::vector<std::string> files_;
};

}  // namespace appshell::windowshell
