#include "journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "entry_name.h"
#include "fault/fault.h"
#include "log.h"
#include "state.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

constexpr std::string_view kHeader = "VELORJNL 1";

int Errno() { return static_cast<int>(winerror::FromErrno(errno, winerror::Op::Write)); }

bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

bool ValidPath(std::string_view p) {
  std::string name;
  bool folder = false;
  return CheckEntryName(p, &name, &folder) && !folder && name == p;
}

int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = sys::Write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? Errno() : static_cast<int>(winerror::kWriteFault);
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Flushes the folder itself, so that a rename or a new name in it is on
// disk.
int FlushFolder(const std::string& folder) {
  int fd = sys::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno();
  int code = sys::Fsync(fd) == 0 ? 0 : Errno();
  sys::Close(fd);
  return code;
}

// The records of `text` up to its last line end, and the cut line after
// it (empty when the text ends with a line end).
void SplitCut(std::string_view text, std::string_view* whole, std::string_view* cut) {
  std::size_t end = text.rfind('\n');
  std::size_t keep = end == std::string_view::npos ? 0 : end + 1;
  *whole = text.substr(0, keep);
  *cut = text.substr(keep);
}

// Whether `text`, which does not parse, is a journal whose writing was cut
// before any file could have been renamed: empty, or cut in a line of its
// header or of its folder and file records (the records before the cut
// well-formed, no END), and no old copy ("<file>.updold") of a file it
// names is on disk, which the first rename of a replaced file leaves.
// `*begun` then holds the whole records.
bool CutBeforeCommit(const std::string& folder, std::string_view text, InstallJournal* begun) {
  *begun = InstallJournal{};
  if (text.empty()) return true;
  std::string_view whole, cut;
  SplitCut(text, &whole, &cut);
  if (cut.empty()) return false;  // every line ends: not a cut journal
  if (whole.empty()) {
    if (!kHeader.starts_with(cut)) return false;
  } else {
    if (!ParseJournal(whole, begun) || begun->finished) return false;
    if (cut[0] != 'M' && cut[0] != 'D' && cut[0] != 'F') return false;
  }
  std::vector<std::string> named;
  for (const JournalFile& f : begun->files) named.push_back(f.path);
  if (cut.starts_with("F 0 ") || cut.starts_with("F 1 ")) named.emplace_back(cut.substr(4));
  for (const std::string& n : named)
    if (ValidPath(n) && Exists(folder + n + kOldSuffix)) return false;
  return true;
}

// The removals and renames that put a folder right, each failure logged
// with the file it concerns; the first failure's Windows number is kept.
// A path that holds nothing of the installation (missing, or a folder in
// a file's place) counts as done.
struct Cleanup {
  int code = 0;

  bool Remove(const std::string& path) {
    if (sys::Unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR || errno == EISDIR)
      return true;
    return Failed("Error borrando archivo \"%s\". Codigo: %d.\r\n", path);
  }
  // A missing `from` counts as done: the file is already in place.
  bool Move(const std::string& from, const std::string& to) {
    if (sys::Rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return true;
    return Failed("Error renombrando archivo \"%s\". Codigo: %d.\r\n", from);
  }

 private:
  bool Failed(const char* format, const std::string& path) {
    int failure = static_cast<int>(winerror::FromErrno(errno));
    XLogPrint(4, format, path.c_str(), failure);
    if (code == 0) code = failure;
    return false;
  }
};

// The installation's folders, once the journal is gone: the ones it made
// inside the folder (last first), then the folder itself and the parents
// it made. Only empty ones go.
void RemoveMadeFolders(const std::string& folder, const InstallJournal& j) {
  for (auto d = j.folders.rbegin(); d != j.folders.rend(); ++d) ::rmdir((folder + *d).c_str());
  std::string up = folder;
  for (int level = 0; level < j.made; ++level) {
    while (up.size() > 1 && up.back() == '/') up.pop_back();
    if (up.size() <= 1 || ::rmdir(up.c_str()) != 0) break;
    up.erase(up.rfind('/') + 1);
  }
}

}  // namespace

std::string FormatJournal(const InstallJournal& j) {
  std::string out(kHeader);
  out += '\n';
  if (j.made > 0) out += "M " + std::to_string(j.made) + "\n";
  for (const std::string& d : j.folders) out += "D " + d + "\n";
  for (const JournalFile& f : j.files) out += std::string("F ") + (f.existed ? "1 " : "0 ") + f.path + "\n";
  if (j.finished) out += "END\n";
  return out;
}

bool ParseJournal(std::string_view text, InstallJournal* j) {
  *j = InstallJournal{};
  bool first = true;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;  // every line ends
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (first) {
      if (line != kHeader) return false;
      first = false;
    } else if (j->finished) {
      return false;
    } else if (line == "END") {
      j->finished = true;
    } else if (line.starts_with("M ") && j->made == 0 && j->folders.empty() && j->files.empty() &&
               line.size() > 2 && line.size() <= 5 &&
               line.find_first_not_of("0123456789", 2) == std::string_view::npos && line[2] != '0') {
      j->made = std::stoi(std::string(line.substr(2)));
    } else if (line.starts_with("D ") && j->files.empty() && ValidPath(line.substr(2))) {
      j->folders.emplace_back(line.substr(2));
    } else if ((line.starts_with("F 0 ") || line.starts_with("F 1 ")) && ValidPath(line.substr(4))) {
      j->files.push_back({std::string(line.substr(4)), line[2] == '1'});
    } else {
      return false;
    }
  }
  return !first;
}

int WriteJournal(const std::string& folder, const InstallJournal& journal, bool* placed) {
  if (placed) *placed = false;
  const std::string temp = folder + kJournalTempName;
  int fd = sys::Open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Errno();
  int code = WriteAll(fd, FormatJournal(journal));
  if (code == 0 && sys::Fsync(fd) != 0) code = Errno();
  if (sys::Close(fd) != 0 && code == 0) code = Errno();
  if (code == 0 && sys::Rename(temp.c_str(), (folder + kJournalName).c_str()) != 0) code = Errno();
  if (code != 0) {
    ::unlink(temp.c_str());
    return code;
  }
  if (placed) *placed = true;
  return FlushFolder(folder);
}
namespace {

// The end of a rollback or finish: without anything left, the journal
// goes; else it is replaced by one that names only what is left (`left`),
// so that the next run does that and no more. The folders the
// installation made go when they are empty. The first failure, or 0.
int Conclude(const std::string& folder, const InstallJournal& j, const InstallJournal& left,
             Cleanup* cleanup) {
  if (left.files.empty())
    cleanup->Remove(folder + kJournalName);
  else if (WriteJournal(folder, left) != 0)
    XLogPrint(4, "Error escribiendo diario de instalacion en \"%s\".\r\n", folder.c_str());
  if (!j.finished) RemoveMadeFolders(folder, j);
  return cleanup->code;
}

}  // namespace

int RollBackJournal(const std::string& folder, const InstallJournal& j) {
  Cleanup cleanup;
  InstallJournal left;
  left.made = j.made;
  left.folders = j.folders;
  for (auto f = j.files.rbegin(); f != j.files.rend(); ++f) {
    std::string target = folder + f->path;
    std::string fresh = target + kNewSuffix, old = target + kOldSuffix;
    bool staged = Exists(fresh);
    bool done = !staged || cleanup.Remove(fresh);
    struct stat o {}, t {};
    if (::lstat(old.c_str(), &o) == 0) {
      // A hard link to the target itself (the commit stopped before its
      // rename) is dropped: rename() does nothing between two links of one file.
      if (::lstat(target.c_str(), &t) == 0 && o.st_dev == t.st_dev && o.st_ino == t.st_ino)
        done = cleanup.Remove(old) && done;
      else
        done = cleanup.Move(old, target) && done;
    } else if (!f->existed && !staged) {
      done = cleanup.Remove(target) && done;
    }
    if (!done) left.files.insert(left.files.begin(), *f);
  }
  return Conclude(folder, j, left, &cleanup);
}

int FinishJournal(const std::string& folder, const InstallJournal& j, bool committed) {
  Cleanup cleanup;
  InstallJournal left;
  left.finished = true;
  for (const JournalFile& f : j.files) {
    std::string target = folder + f.path;
    bool done = committed || cleanup.Move(target + kNewSuffix, target);  // missing when in place
    if (f.existed) done = cleanup.Remove(target + kOldSuffix) && done;  // only a replaced file has one
    if (!done) left.files.push_back(f);
  }
  return Conclude(folder, j, left, &cleanup);
}

int RecoverJournal(const std::string& folder, int* leftover) {
  if (leftover) *leftover = 0;
  std::string path = folder + kJournalName;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    ::unlink((folder + kJournalTempName).c_str());  // cut before its first rename
    return 0;
  }
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < (std::size_t{64} << 20))
    text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  XLogPrint(2, "Recuperando instalacion interrumpida en \"%s\".\r\n", folder.c_str());
  InstallJournal j;
  if (n >= 0 && ParseJournal(text, &j)) {
    ::unlink((folder + kJournalTempName).c_str());  // a rewrite cut before its rename
    int left = j.finished ? FinishJournal(folder, j) : RollBackJournal(folder, j);
    if (leftover) *leftover = left;
    return 0;
  }
  if (n >= 0 && CutBeforeCommit(folder, text, &j)) {
    XLogPrint(4, "Diario de instalacion incompleto en \"%s\": no se habia cambiado ningun archivo.\r\n",
              folder.c_str());
    // Only staged files can be there: what cannot go yet stays named by a
    // whole journal, which the next run rolls back.
    Cleanup cleanup;
    InstallJournal left = j;
    std::erase_if(left.files, [&](const JournalFile& f) {
      return cleanup.Remove(folder + f.path + kNewSuffix);
    });
    ::unlink((folder + kJournalTempName).c_str());
    int code = Conclude(folder, j, left, &cleanup);
    if (leftover) *leftover = code;
    return 0;
  }
  XLogPrint(2, "Diario de instalacion no valido en \"%s\". Codigo: %d.\r\n", folder.c_str(),
            kCodeBadData);
  return kCodeBadData;
}

}  // namespace velor::updater
