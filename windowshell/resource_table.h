#pragma once
// A web view's resource table: native objects handed to the page by a resource id
// (unsigned 32-bit) and looked up again by later commands of the same web view.
// Thread-safe.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/result.h"

namespace appshell::windowshell {

using ResourceId = std::uint32_t;

// Base of every object kept in a resource table.
class Resource {
 public:
  virtual ~Resource() = default;
};

// "The resource id {rid} is invalid."
std::string invalid_resource_text(ResourceId rid);

class ResourceTable {
 public:
  ResourceId insert(std::shared_ptr<Resource> resource);

  // The resource under `rid` if it is a T; the invalid-id text otherwise.
  template <typename T>
  Result<std::shared_ptr<T>> get(ResourceId rid) const {
    auto found = std::dynamic_pointer_cast<T>(lookup(rid));
    if (!found) return Error{invalid_resource_text(rid)};
    return found;
  }

  // Removes and releases the resource; the invalid-id text when none is there.
  Result<void> close(ResourceId rid);
  std::size_t size() const;
  // Releases every resource (the web view ends).
  void clear();

 private:
  std::shared_ptr<Resource> lookup(ResourceId rid) const;

  mutable std::mutex mutex_;
  ResourceId next_ = 1;
  std::unordered_map<ResourceId, std::shared_ptr<Resource>> items_;
};

}  // namespace appshell::windowshell
