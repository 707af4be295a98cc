// Which archive entry names may be installed. An entry lands under its
// target folder and nowhere else: "/" and "\" both separate, and a name is
// refused when it is empty, absolute, starts with a drive ("C:") or a UNC
// prefix, has an empty, "." or ".." component, a NUL or control byte, more
// than 259 bytes, or a component that the installation uses for itself
// ("updater.jnl", "*.updnew", "*.updold", "*.updtmp", ignoring ASCII
// case). The names the updater keeps in a target folder's top (backups,
// log, error files) are the installation's to refuse: they depend on the
// folder and the component.
#pragma once

#include <string>
#include <string_view>

namespace velor::updater {

inline constexpr std::size_t kMaxEntryName = 259;

// True when `raw` may be installed; then `*name` is it with '/' separators
// and without the final one, and `*folder` says that the name ended in a
// separator (a folder entry).
bool CheckEntryName(std::string_view raw, std::string* name, bool* folder);

// ASCII case-blind equality, as names meet on a Windows disk.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velor::updater
