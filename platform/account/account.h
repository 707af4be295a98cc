// The account the process runs as, as the system's user database names it.
// The environment (USER, LOGNAME) is not asked: a program started by a
// desktop launcher or by another program may have neither, or another's.
#pragma once

#include <string>

namespace velor::account {

// The login name of the process's effective user (getpwuid_r of geteuid);
// empty when the user database has no entry for it or cannot be read.
std::string AccountName();

}  // namespace velor::account
