// TProgramArgs: the program's command-line arguments as a list of texts, so
// that start-up code can look options up by prefix, ignoring case, and
// remove each one once it has been handled; what is left is then read as
// plain arguments. Entry 0 is the real path of the running program; the
// other entries are the arguments exactly as the program received them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "foundation/object.h"
#include "foundation/tstring.h"
#include "foundation/xstringlist.h"

namespace velor::foundation {

class TProgramArgs : public TComponent {
 public:
  VELOR_CLASS(TProgramArgs)

  // The running program's own path and arguments.
  explicit TProgramArgs(TComponent* owner);
  // The running program's path followed by `arguments` (for tests and for
  // callers that hold the arguments themselves).
  TProgramArgs(TComponent* owner, std::span<const std::string> arguments);
  ~TProgramArgs() override;

  // Entries, the program path included.
  std::int32_t Count() const { return list_->Count(); }
  // requires: 0 <= index < Count (else EXListError 5002).
  TString& Get(std::int32_t index) const { return list_->GetItem(index); }
  // Removes and frees the entry (EXListError 5002 outside the range).
  void Delete(std::int32_t index) { list_->Delete(index); }

  // The first of entries 1..Count-1 beginning with prefix, ignoring the
  // case of ASCII letters: the rest of it after the prefix ("" when the
  // entry is exactly the prefix) and its index; none: nil and -1. The
  // pointer stays valid until that entry is deleted.
  const char* FindOption(const char* prefix, std::int32_t& index) const;
  const char* FindOptionStr(std::string_view prefix) const;

 private:
  std::unique_ptr<XStringList> list_;
};

// The real path of the running program (from /proc/self/exe).
std::string RunningProgramPath();

// The one instance, created on first use from the process's own command
// line and owned by the application root owner (freed with it).
TProgramArgs& ProgramArgs();

}  // namespace velor::foundation
