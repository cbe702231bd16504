#pragma once
// Makes permission bits count for this process even when it runs as root (CI
// does): the effective set loses the capabilities that override file
// permissions for as long as the object lives, so a file of mode 000 is
// unreadable as it would be for a player.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kp_test {

class PermissionsApply {
 public:
  PermissionsApply() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~PermissionsApply() {
    if (changed_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

}  // namespace kp_test
