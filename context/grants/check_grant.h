#pragma once
// The permission check of one module command call from a page.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "context/grants/permission_table.h"

namespace appshell::context {

// The grants that admit a call, in table order; never empty when check_grant answers
// one. They point into the table, which lives unchanged as long as the application
// context. Two are held in place (no stored entry has more), so the common check
// allocates nothing; more go to the heap.
class GrantMatch {
 public:
  void push_back(const CommandGrant* grant) {
    if (size_ < kInPlace) {
      inPlace_[size_++] = grant;
      return;
    }
    if (size_ == kInPlace) spilled_.assign(inPlace_.begin(), inPlace_.end());
    spilled_.push_back(grant);
    ++size_;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const CommandGrant* operator[](std::size_t i) const { return data()[i]; }
  const CommandGrant* front() const { return data()[0]; }
  const CommandGrant* const* begin() const { return data(); }
  const CommandGrant* const* end() const { return data() + size_; }

 private:
  static constexpr std::size_t kInPlace = 2;
  const CommandGrant* const* data() const { return size_ <= kInPlace ? inPlace_.data() : spilled_.data(); }

  std::array<const CommandGrant*, kInPlace> inPlace_{};
  std::vector<const CommandGrant*> spilled_;
  std::size_t size_ = 0;
};

// True for a page of the shell's own origin: scheme "appshell" (in any case, as URL
// schemes are), host exactly "localhost", no port. User information does not take
// part in an origin and is ignored. Everything else is a remote page.
bool is_local_page(std::string_view pageUrl);

// Answers the grants of `key` that admit a call from this window, web view and page,
// or nothing when the call is refused: the key is denied for the call's origin, has
// no grants, or none of its grants agrees with both origin and labels.
std::optional<GrantMatch> check_grant(const PermissionTable& table, std::string_view key,
                                      std::string_view windowLabel, std::string_view webviewLabel,
                                      std::string_view pageUrl);

}  // namespace appshell::context
