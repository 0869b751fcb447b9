/*
 * Maps ids to shared resources under one mutex. insert hands out ids from a counting cursor and
 * get, in the header, finds and casts. close and clear detach entries under the lock, but the
 * entries are destroyed only after the lock is released.
 */
#include "windowshell/resource_table.h"

namespace appshell::windowshell {

std::string invalid_resource_text(ResourceId rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

ResourceId ResourceTable::insert(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Ids count up from 1; after a wrap, 0 and ids still in use are skipped.
  ResourceId rid;
  // After next_ wraps past the top of the 32-bit range, ids still handed out are skipped rather
  // than overwritten.
  do {
    rid = next_++;
  } while (rid == 0 || items_.contains(rid));
  items_.emplace(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> ResourceTable::lookup(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(rid);
  return it == items_.end() ? nullptr : it->second;
}

Result<void> ResourceTable::close(ResourceId rid) {
  std::shared_ptr<Resource> released;  // released outside the lock
  {
    std::lock_guard lock(mutex_);
    auto it = items_.find(rid);
    if (it == items_.end()) return Error{invalid_resource_text(rid)};
    released = std::move(it->second);
    items_.erase(it);
  }
  return {};
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void ResourceTable::clear() {
  std::unordered_map<ResourceId, std::shared_ptr<Resource>> released;
  {
    std::lock_guard lock(mutex_);
    released.swap(items_);
  }
}

}  // namespace appshell::windowshell
