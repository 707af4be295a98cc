#include "install.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive_password.h"
#include "codepage/codepage.h"
#include "entry_name.h"
#include "fault/fault.h"
#include "flush_set.h"
#include "journal.h"
#include "log.h"
#include "path/path.h"
#include "progress_event.h"
#include "sharemode/sharemode.h"
#include "ui.h"
#include "ui/dialogs.h"
#include "winerror/winerror.h"
#include "zip_entry.h"
#include "zip_io.h"

namespace velor::updater {
namespace {

constexpr std::size_t kBlock = 32768;
// A staged file's pages go to the disk in runs of this many bytes while it
// is written, so that its flush has little left to wait for.
constexpr std::uint64_t kWritebackRun = 8 << 20;

InstallCommitHook g_commit_hook = nullptr;
bool g_allocation_fails = false;

// The fixed part of a central directory header.
constexpr std::uint64_t kCentralHeaderSize = 46;

// The mark of the first folder of a new component folder's path while it
// is made under its temporary name: it is made with the sticky bit, which
// goes once the journal is inside. So a temporary folder that a cut run
// left, empty or not, is known for this updater's own, and one of the same
// name that a user made is not.
constexpr mode_t kUnmadeMark = S_ISVTX;

int Win(int err, winerror::Op op = winerror::Op::Other) {
  return static_cast<int>(winerror::FromErrno(err, op));
}

struct Item {
  std::string name;  // as checked, '/'-separated
  bool folder = false;
  EntryFacts facts;
  unsigned long externalAttr = 0;
  bool unixMode = false;   // made on a Unix host: the high half is the mode
  std::string rel;         // resolved against the disk, relative to the folder
  bool existed = false;
  int fd = -1;             // the existing target, held without sharing
  struct stat old {};
};

// The folders an installation made, by their names folded to ASCII lower
// case (as a Windows disk compares them), each to the name it was made with.
using CreatedFolders = std::unordered_map<std::string, std::string>;

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return folded;
}

// 161 for a path through `refused` (a link, or not a folder), which the
// log names.
int RefusePath(const std::string& refused, bool link) {
  XLogPrint(2, "Ruta no valida: \"%s\" %s. Codigo: %d.\r\n", refused.c_str(),
            link ? "es un enlace" : "no es una carpeta", kCodeBadPathname);
  return kCodeBadPathname;
}

// The entry name's path, component by component, against what is on disk
// (ignoring ASCII case as a Windows disk does): `rel` the path to use,
// `missing` the folders to create (relative, parents first). The folders
// of `created` (made by this installation: the folded name to the made
// one, "" when that is the target folder itself) hold nothing but other
// folders of `created`, so the disk is not asked about them or in them.
// 0 or 161 for a prefix that is not a folder or a link, 5 when a file's
// place holds a folder.
int Resolve(const std::string& folder, const std::string& name, bool isFolder,
            const CreatedFolders& created, std::string* rel, std::vector<std::string>* missing,
            bool* exists) {
  std::string done;
  bool absent = false;
  std::size_t start = 0;
  *exists = false;
  for (;;) {
    std::size_t slash = name.find('/', start);
    bool last = slash == std::string::npos;
    std::string comp = name.substr(start, last ? std::string::npos : slash - start);
    std::string next = done.empty() ? comp : done + "/" + comp;
    bool ours = false;
    if (!absent) {
      if (auto made = created.find(FoldCase(next)); made != created.end()) {
        if (last && !isFolder) return static_cast<int>(winerror::kAccessDenied);
        next = made->second;
        ours = true;
      } else if (created.count(FoldCase(done))) {
        absent = true;
      }
    }
    if (!absent && !ours) {
      path::Resolved r = path::ResolveCase(folder + next);
      if (r.match == path::Match::kExact || r.match == path::Match::kCaseBlind) {
        next = r.path.substr(folder.size());
        struct stat st {};
        if (::lstat(r.path.c_str(), &st) != 0) return Win(errno);
        if (S_ISLNK(st.st_mode)) return RefusePath(r.path, true);  // never followed
        if (!last || isFolder) {
          if (!S_ISDIR(st.st_mode)) return RefusePath(r.path, false);
        } else {
          if (S_ISDIR(st.st_mode)) return static_cast<int>(winerror::kAccessDenied);
          *exists = true;
        }
      } else {
        absent = true;
      }
    }
    if (absent && (!last || isFolder)) missing->push_back(next);
    done = next;
    if (last) break;
    start = slash + 1;
  }
  *rel = done;
  return 0;
}

// The folders of `path` (absolute) that do not exist yet, parents first,
// each without its final '/': 0, or 161 (logged) for a prefix that is not a
// folder, or the failure to ask about one.
int MissingFolders(const std::string& path, std::vector<std::string>* missing) {
  const std::string p = path::WithTrailingSlash(path);
  for (std::size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1)) {
    std::string prefix = p.substr(0, slash);
    if (missing->empty()) {
      struct stat st {};
      if (::stat(prefix.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return RefusePath(prefix, false);
        continue;
      }
      if (errno != ENOENT) return Win(errno);
    }
    missing->push_back(std::move(prefix));
  }
  return 0;
}

// Creates one folder, saying so: 0 (*made false when it appeared
// meanwhile) or the failure.
int MakeFolder(const std::string& path, bool* made) {
  *made = false;
  XLogPrint(5, "Creando carpeta \"%s\".\r\n", path.c_str());
  if (sys::Mkdir(path.c_str(), 0755) == 0) {
    *made = true;
    return 0;
  }
  if (errno == EEXIST) return 0;
  int code = Win(errno);
  XLogPrint(5, "Error creando carpeta. Codigo: %d.\r\n", code);
  return code;
}

class Installer {
 public:
  explicit Installer(XUpdaterState* s) : s_(s) {
    folder_ = s->current ? s->current->folder : s->rootFolder;
  }
  ~Installer() { CloseTargets(); }

  int Run() {
    int result = Open();
    if (result == 0) result = List();
    if (result == 0) result = Targets();
    if (result == 0 && s_->Has(XUPD_BACKUP)) result = Backup();
    if (result == 0) result = Extract();
    Close();
    if (result != 0) Undo();
    if (result == 0 && !backupPath_.empty()) RemoveOldBackups();
    return result == 0 ? kResultUpdated : result;
  }

 private:
  // A zip library's -1 (a file call failed) as the Windows number of the
  // failure, which the file tables keep; other codes as they are.
  int ZipCode(int rc) const { return rc == kZipFileError && io_.error != 0 ? io_.error : rc; }

  int Event(int event, const void* data, std::uint32_t value) {
    return s_->onEvent ? s_->onEvent(s_, event, data, value) : 0;
  }
  bool Cancelled() const { return s_->Has(XUPD_CANCELLED); }

  int Open() {
    XLogPrint(5, "Abriendo archivo \"%s\".\r\n", s_->archivePath.c_str());
    zlib_filefunc64_def table;
    fill_fd_filefunc_over_fd(&table, &io_);
    int error = 0;
    uf_ = unzOpen2Ex(&s_->archiveFile, &table, &error);
    if (!uf_) XLogZipError(error);
    return uf_ ? 0 : error;
  }

  int List() {
    XLogPrint(6, "Obteniendo informacion del archivo.\r\n");
    unz_global_info64 gi{};
    if (int rc = unzGetGlobalInfo64(uf_, &gi); rc != UNZ_OK) {
      rc = ZipCode(rc);
      XLogZipError(rc);
      return rc;
    }
    XLogPrint(5, "El archivo contiene %lu entradas.\r\n", static_cast<unsigned long>(gi.number_entry));
    // Every entry takes a central header of 46 bytes at least: an archive
    // that declares more entries than its size can hold (zip64 lets it
    // declare any count) is damaged, and no array is made for them.
    struct stat archive {};
    if (sys::Fstat(s_->archiveFile, &archive) != 0) return Win(errno);
    if (gi.number_entry > static_cast<std::uint64_t>(archive.st_size) / kCentralHeaderSize) {
      XLogZipError(kZipBadArchive);
      return kZipBadArchive;
    }
    // The array for every entry, at once; the walk stops at that count.
    // Without the memory for it the installation ends with 8.
    try {
      if (g_allocation_fails) throw std::bad_alloc();
      items_.reserve(static_cast<std::size_t>(gi.number_entry));
    } catch (const std::bad_alloc&) {
      XLogPrint(2, "No hay memoria. Codigo: %d.\r\n", kCodeNoMemory);
      return kCodeNoMemory;
    }
    XLogPrint(7, "Recorriendo archivo.\r\n");
    int rc = unzGoToFirstFile(uf_);
    while (rc == UNZ_OK) {
      if (Cancelled()) return kCodeCancelled;
      unz_file_info64 info{};
      char raw[kMaxEntryName + 2];
      rc = unzGetCurrentFileInfo64(uf_, &info, raw, sizeof raw, nullptr, 0, nullptr, 0);
      if (rc != UNZ_OK) break;
      std::size_t rawLength = info.size_filename < sizeof raw ? info.size_filename : sizeof raw;
      std::string_view rawName(raw, rawLength);
      Item item;
      bool unixHost = (info.version >> 8) == 3;
      bool link = unixHost && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
      if (info.size_filename > kMaxEntryName || rawName.find('\0') != std::string_view::npos ||
          link || !CheckEntryName(rawName, &item.name, &item.folder) || KeptByUpdater(item.name) ||
          Duplicate(item.name)) {
        // The name comes from outside: a line break in it must not make a
        // line of the log.
        std::string shown = path::EscapeControlBytes(rawName.substr(0, rawName.find('\0')));
        XLogPrint(2, "Entrada no valida en archivo descargado: \"%s\".\r\n", shown.c_str());
        return kCodeBadData;
      }
      if (!item.folder) {
        if ((info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
            (info.flag & 0x40) != 0) {  // other methods, strong encryption
          XLogZipError(kZipBadArchive);
          return kZipBadArchive;
        }
        item.facts.method = static_cast<int>(info.compression_method);
        item.facts.encrypted = (info.flag & 1) != 0;
        item.facts.descriptor = (info.flag & 8) != 0;
        item.facts.crc = static_cast<std::uint32_t>(info.crc);
        item.facts.dosTime = static_cast<std::uint32_t>(info.dosDate);
        item.facts.compressedSize = info.compressed_size;
        item.facts.size = info.uncompressed_size;
        item.unixMode = unixHost;
        item.externalAttr = info.external_fa;
      }
      items_.push_back(std::move(item));
      rc = unzGoToNextFile(uf_);
    }
    if (rc == UNZ_END_OF_LIST_OF_FILE) return Cancelled() ? kCodeCancelled : 0;
    XLogPrint(2, "Error recuperando informacion del archivo descargado.\r\n");
    rc = ZipCode(rc);
    XLogZipError(rc);
    return rc;
  }

  // Whether an entry before had the name, ignoring case; remembers it.
  bool Duplicate(const std::string& name) { return !names_.insert(FoldCase(name)).second; }

  // Whether `name` (checked, '/'-separated) is one the updater keeps at the
  // top of the target folder for itself, ignoring case as the disk does:
  // the backups of the component (those its clean-up takes for its own),
  // and in the root folder "bckupd.zip" and its copy, the log and the error
  // files. An entry of that name would replace the way back that the run
  // has just written, or be taken by a later run.
  bool KeptByUpdater(const std::string& name) const {
    if (name.find('/') != std::string::npos) return false;
    const std::string folded = FoldCase(name);
    if (s_->current && IsBackupOf(*s_->current, folded)) return true;
    if (folder_ != s_->rootFolder) return false;
    for (const char* own : {kRootBackupName, kBackupCopyName, kLogName, kQueryErrorName, kUpdateErrorName})
      if (folded == own) return true;
    return false;
  }

  int Targets() {
    XProgressNewStep(s_);
    Event(11, nullptr, static_cast<std::uint32_t>(items_.size()));
    XLogPrint(5, "Abriendo archivos a reemplazar en \"%s\".\r\n", folder_.c_str());
    // The journal and the backup go into the target folder: it must exist
    // before anything else is done there, and no other run may work in it.
    if (int code = MakeTargetFolder(); code != 0) return code;
    if (int code = s_->folderLocks.Hold(folder_); code != 0) return code;
    // What an earlier installation here could not clean up yet (its
    // journal says what) is done first: its files are no other program's,
    // and its journal must not be replaced by this one's while it names
    // them.
    if (!journalWritten_) {
      int left = 0;
      if (int code = RecoverJournal(folder_, &left); code != 0) return code;
      if (left != 0) return left;
    }
    for (std::size_t i = 0; i < items_.size() && !Cancelled(); ++i) {
      Item& it = items_[i];
      std::vector<std::string> missing;
      int code;
      if (it.folder) {
        XLogPrint(7, "Comprobando acceso a carpeta \"%s\".\r\n", it.name.c_str());
        code = Resolve(folder_, it.name, true, created_, &it.rel, &missing, &it.existed);
      } else {
        XLogPrint(7, "Archivo: \"%s\". Longitud: %lu.\r\n", it.name.c_str(),
                  static_cast<unsigned long>(it.facts.size));
        Event(12, nullptr, static_cast<std::uint32_t>(i));
        XLogPrint(6, "Abriendo \"%s\".\r\n", it.name.c_str());
        code = Resolve(folder_, it.name, false, created_, &it.rel, &missing, &it.existed);
        while (code == 0 && it.existed) {
          std::string target = folder_ + it.rel;
          std::string status = "Abriendo \"" + target + "\"";
          Event(10, status.c_str(), 0);
          code = OpenTarget(&it);
          if (code == 0) {
            XLogPrint(7, "El archivo \"%s\" ya existe.\r\n", target.c_str());
            break;
          }
          XLogPrint(2, "Error abriendo \"%s\". Codigo: %d.\r\n", target.c_str(), code);
          if (!s_->Has(XUPD_UI) || !s_->ui) break;
          if (!AskRetry(target, code)) {
            XLogPrint(4, "Operacion cancelada por el usuario.\r\n");
            s_->Set(XUPD_CANCELLED);
            code = kCodeCancelled;
            break;
          }
          code = Resolve(folder_, it.name, false, created_, &it.rel, &(missing = {}), &it.existed);
        }
      }
      if (code == 0 && !it.folder) code = CheckStagingNames(it);
      for (std::size_t m = 0; code == 0 && m < missing.size(); ++m) code = AddFolder(missing[m]);
      if (code != 0) return code;
      if (!it.folder) journal_.files.push_back({it.rel, it.existed});
    }
    int code = Event(12, nullptr, 0);
    XProgressNewStep(s_);
    if (Cancelled()) code = kCodeCancelled;
    XLogPrint(5, "Comprobacion terminada. Codigo: %d.\r\n", code);
    return code;
  }

  // Plans a missing folder of a target's path (relative, its parents
  // planned before). It is made only once the journal names it (MakeFolders),
  // so that undoing the installation, in this run or after a killed one,
  // removes it again.
  int AddFolder(const std::string& rel) {
    if (created_.count(FoldCase(rel))) return 0;
    created_.emplace(FoldCase(rel), rel);
    journal_.folders.push_back(rel);
    return 0;
  }

  // Makes the planned folders, parents first: 0 or the failure (the
  // rollback removes what was made). One that appeared meanwhile is not
  // this installation's: it leaves the journal, so that no rollback
  // removes it.
  int MakeFolders() {
    std::vector<std::string> made;
    for (const std::string& rel : journal_.folders) {
      bool ours = false;
      if (int code = MakeFolder(folder_ + rel, &ours); code != 0) return code;
      if (ours) made.push_back(rel);
    }
    if (made.size() == journal_.folders.size()) return 0;
    journal_.folders = std::move(made);
    return WriteJournal(folder_, journal_);
  }

  // A missing target folder is made with its missing parents, the first of
  // them under a temporary name ("<name>.updnew"); the journal inside names
  // what was made (and the backup to come, which only this installation can
  // have put there), and only then is the first folder renamed into place.
  // So a run cut at any point leaves either the temporary folder, which the
  // next run removes (RecoverUnmadeFolder), or the folder with a journal
  // whose rollback removes it. Each folder is logged by its final name.
  int MakeTargetFolder() {
    std::vector<std::string> missing;  // absolute, without the final '/'
    if (int code = MissingFolders(folder_, &missing); code != 0) return code;
    if (missing.empty()) return 0;
    const std::string temp = missing.front() + kNewSuffix;
    auto staged = [&](const std::string& made) { return temp + made.substr(missing.front().size()); };
    std::vector<std::string> made;
    auto undo = [&](int code) {
      if (!made.empty()) ::unlink((staged(missing.back()) + "/" + kJournalName).c_str());
      for (auto m = made.rbegin(); m != made.rend(); ++m) ::rmdir(m->c_str());
      return code;
    };
    for (const std::string& m : missing) {
      XLogPrint(5, "Creando carpeta \"%s\".\r\n", m.c_str());
      const bool top = made.empty();
      if (sys::Mkdir(staged(m).c_str(), top ? 0755 | kUnmadeMark : 0755) != 0) {
        // A folder (or file) under the temporary name is not this run's:
        // it stays, and the run stops naming it.
        if (top && errno == EEXIST) return Taken(temp);
        int code = Win(errno);
        XLogPrint(5, "Error creando carpeta. Codigo: %d.\r\n", code);
        return undo(code);
      }
      made.push_back(staged(m));
    }
    const std::string inside = staged(missing.back()) + "/";
    // The folder keeps its lock through the rename (the lock is the folder's own).
    if (int code = s_->folderLocks.Hold(inside); code != 0) return undo(code);
    journal_.made = static_cast<int>(missing.size());
    if (s_->Has(XUPD_BACKUP)) journal_.files.push_back({BackupName(s_->current), false});
    if (int code = WriteJournal(inside, journal_); code != 0) return undo(code);
    // The journal marks the folder now; it takes the mode of any new folder.
    struct stat st {};
    if (::stat(temp.c_str(), &st) != 0 || ::chmod(temp.c_str(), st.st_mode & 0777) != 0)
      return undo(Win(errno));
    if (sys::Rename(temp.c_str(), missing.front().c_str()) != 0) return undo(Win(errno));
    journalWritten_ = true;
    pathCreated_ = std::move(missing);
    created_.emplace("", "");
    return 0;
  }

  // The names beside a target that the installation writes
  // ("<target>.updnew", "<target>.updold") must be free: a file of that
  // name is not this installation's, so it is neither used nor removed,
  // and the run stops before anything is changed. 0, or 80.
  int CheckStagingNames(const Item& it) {
    for (const char* suffix : {kNewSuffix, kOldSuffix}) {
      const std::string name = folder_ + it.rel + suffix;
      struct stat st {};
      if (::lstat(name.c_str(), &st) == 0) return Taken(name);
      if (errno != ENOENT && errno != ENOTDIR) return Win(errno);
    }
    return 0;
  }

  static int Taken(const std::string& name) {
    const int code = static_cast<int>(winerror::kFileExists);
    XLogPrint(2, "Error. Ya existe \"%s\", que no es de esta instalacion. Codigo: %d.\r\n", name.c_str(),
              code);
    return code;
  }

  // Puts the folder back after a failure of this run, from the journal on
  // disk but only for what this run made: a file whose staged name it did
  // not create is left alone, with its target.
  void Undo() {
    if (!journalWritten_ || undone_) return;
    undone_ = true;
    InstallJournal ours = journal_;
    std::erase_if(ours.files, [this](const JournalFile& f) { return !made_.count(f.path); });
    RollBackJournal(folder_, ours);
  }

  // The existing target, read and written, sharing nothing: 0, 32 when it
  // is in use (markers held elsewhere, a running program), or the failure.
  int OpenTarget(Item* it) {
    std::string target = folder_ + it->rel;
    int fd = sys::Open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ETXTBSY ? static_cast<int>(winerror::kSharingViolation) : Win(errno);
    int code = static_cast<int>(sharemode::Take(fd, {true, false, false}));
    if (code == 0 && sys::Fstat(fd, &it->old) != 0) code = Win(errno);
    if (code != 0) {
      sys::Close(fd);
      return code;
    }
    it->fd = fd;
    return 0;
  }

  bool AskRetry(const std::string& target, int code) {
    std::string owner;
    if (s_->current)
      owner = std::string(codepage::Ansi("Este archivo pertenece a \"")) + s_->current->description +
              "\".\n";
    std::string text = "Error abriendo \"" + target + "\"\nCodigo: " + std::to_string(code) +
                       "\n\n" + owner +
                       std::string(codepage::Ansi(
                           "Posiblemente el archivo esté siendo usado. Asegúrese que nadie tiene "
                           "abierto el archivo.\n¿Reintentar la operación?"));
    return s_->ui->MessageBox(s_, text, codepage::Ansi("Atención"),
                              ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
  }

  // The backup archive: written under a temporary name and renamed into
  // place once it closed without error.
  int Backup() {
    std::string name = folder_ + BackupName(s_->current);
    if (!s_->current)
      CopyFile(name, folder_ + kBackupCopyName, BackupTempName(folder_, kBackupCopyName));
    XLogPrint(5, "Iniciando copia de seguridad de archivos a reemplazar.\r\n");
    XLogPrint(5, "Creando respaldo en \"%s\".\r\n", name.c_str());
    std::string temp = BackupTempName(folder_, BackupName(s_->current));
    XProgressNewStep(s_);
    zlib_filefunc64_def table;
    fill_fd_filefunc_by_name(&table, &io_);
    int result = 0;
    zipFile zf = zipOpen2Ex(temp.c_str(), APPEND_STATUS_CREATE, nullptr, &table, &result);
    if (!zf) return result;
    Event(14, nullptr, 0);
    Event(11, nullptr, 0);
    for (Item& it : items_) {
      if (!it.existed || it.folder || result != 0 || Cancelled()) continue;
      result = BackupOne(zf, it);
    }
    std::string comment = Comment();
    int rc = zipClose(zf, comment.c_str());
    if (result == 0 && rc != ZIP_OK) result = ZipCode(rc);
    Event(12, nullptr, 0);
    XProgressNewStep(s_);
    if (Cancelled()) result = kCodeCancelled;
    if (result == 0 && sys::Rename(temp.c_str(), name.c_str()) != 0) result = Win(errno);
    if (result != 0) {
      ::unlink(temp.c_str());
    } else {
      backupPath_ = name;
      made_.insert(BackupName(s_->current));  // journalled only in a folder this run made
      flush_.AddFile(name);  // the old versions are kept from the first rename on
    }
    XLogPrint(5, "Copia de seguridad terminada. Codigo: %d.\r\n", result);
    return result;
  }

  int BackupOne(zipFile zf, Item& it) {
    std::string status = "Comprimiendo \"" + it.rel + "\"";
    Event(16, status.c_str(), 0);
    XLogPrint(7, "Realizando copia de \"%s\". Longitud: %ld.\r\n", it.rel.c_str(),
              static_cast<long>(it.old.st_size));
    zip_fileinfo zi{};
    std::tm lt{};
    localtime_r(&it.old.st_mtime, &lt);
    zi.tmz_date = {static_cast<uInt>(lt.tm_sec), static_cast<uInt>(lt.tm_min),
                   static_cast<uInt>(lt.tm_hour), static_cast<uInt>(lt.tm_mday),
                   static_cast<uInt>(lt.tm_mon), static_cast<uInt>(lt.tm_year + 1900)};
    zi.external_fa = static_cast<uLong>(it.old.st_mode & 0xFFFF) << 16;
    std::string entry = it.rel;
    for (char& c : entry)
      if (c == '/') c = '\\';
    int rc = zipOpenNewFileInZip4_64(zf, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, 9, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20, 0, 0);
    if (rc != ZIP_OK) {
      rc = ZipCode(rc);
      XLogPrint(2, "Error insertando nuevo archivo. Codigo: %d.\r\n", rc);
      XLogZipError(rc);
      return rc;
    }
    XProgressNewStep(s_);
    Event(11, nullptr, static_cast<std::uint32_t>(it.old.st_size));
    std::vector<char> buf(kBlock);
    off_t at = 0;
    int result = 0;
    while (!Cancelled()) {
      ssize_t n = sys::Pread(it.fd, buf.data(), buf.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = Win(errno, winerror::Op::Read);
        break;
      }
      if (n == 0) break;
      if ((rc = zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(n))) != ZIP_OK) {
        result = ZipCode(rc);
        break;
      }
      at += n;
      Event(12, nullptr, static_cast<std::uint32_t>(at));
    }
    rc = zipCloseFileInZip(zf);
    if (result == 0 && rc != ZIP_OK) result = ZipCode(rc);
    return result;
  }

  std::string Comment() const {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char head[256];
    std::snprintf(head, sizeof head,
                  "Archivo de respaldo creado el %d-%02d-%d a las %d:%02d:%02d por el actualizador "
                  "online de Velor, S.A.\r\n",
                  t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    std::string c = head;
    c += "PC: \"" + s_->computerName + "\".\r\n";
    c += "Usuario: \"" + s_->userName + "\"\r\n\r\n";
    if (const XComponent* k = s_->current) {
      c += "Este archivo contiene una copia de seguridad de:\r\n";
      c += "Aplicacion: " + std::to_string(k->app) + "\r\n";
      c += "Modulo: " + std::to_string(k->module) + "\r\n";
      c += "Version: " + std::to_string(k->version) + "\r\n";
      c += "Actualizacion: " + std::to_string(k->update) + "\r\n";
      c += "Descripcion: " + k->description + ".";
    } else {
      c += "La actualizacion se realizo desde un archivo existente con lo que no se dispone de "
           "mas informacion.";
    }
    return c;
  }

  // Copies `from` over `to` as a whole: written as `temp` (its
  // BackupTempName), flushed and renamed, so that a cut run leaves the
  // old `to` or the whole copy (the temporary goes with the next run). A
  // failure leaves `to` as it was.
  static void CopyFile(const std::string& from, const std::string& to, const std::string& temp) {
    int in = sys::Open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    int out = sys::Open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    std::vector<char> buf(kBlock);
    for (ssize_t n; ok && (n = sys::Read(in, buf.data(), buf.size())) != 0;) {
      if (n < 0) {
        ok = errno == EINTR;
        continue;
      }
      for (ssize_t at = 0; ok && at < n;) {
        ssize_t w = sys::Write(out, buf.data() + at, static_cast<std::size_t>(n - at));
        if (w > 0) at += w;
        else ok = w < 0 && errno == EINTR;
      }
    }
    if (ok && sys::Fsync(out) != 0) ok = false;
    if (out >= 0 && sys::Close(out) != 0) ok = false;
    sys::Close(in);
    if (ok && sys::Rename(temp.c_str(), to.c_str()) == 0) return;
    if (out >= 0) ::unlink(temp.c_str());
  }

  // Removes the backups of older versions of this component, only once the
  // new one exists: "<app>_<module>_<digits>_<digits>.zip" and nothing else.
  void RemoveOldBackups() {
    if (!s_->current) return;
    XLogPrint(7, "Realizando limpieza de anteriores descargas en \"%s\".\r\n", folder_.c_str());
    int code = 0;
    std::vector<std::string> doomed;
    int fd = sys::Open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
      code = Win(errno);
      if (fd >= 0) ::close(fd);
    }
    while (d) {
      errno = 0;
      dirent* e = ::readdir(d);
      if (!e) {
        if (errno != 0) code = Win(errno);
        break;
      }
      std::string n = e->d_name;
      if (folder_ + n == backupPath_ || !IsBackupOf(*s_->current, n)) continue;
      doomed.push_back(folder_ + n);
    }
    if (d) ::closedir(d);
    if (code != 0) {
      XLogPrint(4, "Error buscando archivos. Codigo: %d.\r\n", code);
    } else if (doomed.empty()) {
      code = static_cast<int>(winerror::kFileNotFound);
      XLogPrint(7, "No hay archgivos que borrar. Codigo: %d.\r\n", code);
    }
    for (const std::string& p : doomed) {
      if (sys::Unlink(p.c_str()) == 0)
        XLogPrint(7, "Borrado archivo \"%s\".\r\n", p.c_str());
      else
        XLogPrint(4, "Error borrando archivo \"%s\". Codigo: %d.\r\n", p.c_str(), Win(errno));
    }
    XLogPrint(7, "Limpieza terminada. Codigo: %d.\r\n", code);
  }

  int Extract() {
    XLogPrint(5, "Iniciando extraccion de archivos en \"%s\".\r\n", folder_.c_str());
    Event(17, nullptr, 1);
    int result = Event(13, nullptr, 0);
    if (result == 0) {
      bool placed = false;
      result = WriteJournal(folder_, journal_, &placed);
      journalWritten_ = journalWritten_ || placed;
    }
    if (result == 0) result = MakeFolders();
    int rc = unzGoToFirstFile(uf_);
    for (std::size_t i = 0; result == 0 && i < items_.size(); ++i) {
      if (rc != UNZ_OK) {
        result = ZipCode(rc);
        XLogZipError(result);
        break;
      }
      if (!items_[i].folder) result = Stage(items_[i]);
      if (result == 0) rc = unzGoToNextFile(uf_);
      if (rc == UNZ_END_OF_LIST_OF_FILE) rc = UNZ_OK;
    }
    // Every staged file, the backup and the folders whose entries changed
    // (the journal's, the staged files', the new folders') on disk before
    // the first rename; the downloaded archive is dropped first, so that
    // no flush writes its pages. The renames need no flush of their own
    // before the mark: a journal marked on disk whose renames were lost is
    // finished from the staged files, which are on disk.
    if (result == 0) {
      DropDownload();
      result = Flush();
    }
    for (std::size_t i = 0, file = 0; result == 0 && i < items_.size(); ++i) {
      if (items_[i].folder) continue;
      if (g_commit_hook) g_commit_hook(static_cast<int>(file++));
      result = Commit(items_[i]);
    }
    bool marked = false;
    if (result == 0) {
      InstallJournal done = journal_;
      done.finished = true;
      result = WriteJournal(folder_, done, &marked);
    }
    if (result == 0 && g_commit_hook) g_commit_hook(-1);
    // A mark that is on disk although its flush failed must be taken back
    // before the rollback: a run killed during the rollback would else
    // finish a half rolled back tree. When not even that can be written,
    // the tree is finished as the journal on disk says.
    if (result != 0 && marked) {
      bool unmarked = false;
      WriteJournal(folder_, journal_, &unmarked);
      marked = !unmarked;
    }
    if (result == 0 || marked) {
      FinishJournal(folder_, journal_, true);
      undone_ = true;  // nothing to undo: the tree is the new one
    } else {
      Undo();
    }
    if (int e = Event(12, nullptr, 0); result == 0) result = e;
    XProgressNewStep(s_);
    XLogPrint(5, "Extraccion de archivos terminada. Codigo: %d.\r\n", result);
    return result;
  }

  // The run's own download is read no more once every entry is staged:
  // its contents go (unwritten) before anything is flushed. A "-file:"
  // archive is the user's and stays as it is.
  void DropDownload() {
    if (s_->archiveIsDownload && s_->archiveFile >= 0) sys::Ftruncate(s_->archiveFile, 0);
  }

  // The folders whose entries the installation changed: the target
  // folder (journal, backup, staged files), the folders of the staged
  // files, and the folders holding each folder it made.
  int Flush() {
    flush_.AddFolder(folder_);
    for (const std::string& made : pathCreated_) flush_.AddParent(made);
    for (const std::string& made : journal_.folders) flush_.AddParent(folder_ + made);
    for (const Item& it : items_)
      if (!it.folder) flush_.AddParent(folder_ + it.rel);
    return flush_.Flush();
  }

  // Writes the entry into "<target>.updnew", checked; its pages start on
  // their way to the disk as they are written (flushed with the others by
  // Flush).
  int Stage(Item& it) {
    std::string target = folder_ + it.rel;
    std::string fresh = target + kNewSuffix;
    XLogPrint(7, "Extrayendo archivo \"%s\".\r\n", it.rel.c_str());
    if (it.facts.encrypted) XLogPrint(5, "El archivo \"%s\" esta encriptado\r\n", it.rel.c_str());
    int method = 0, level = 0;
    io_.error = 0;
    int rc = unzOpenCurrentFile3(uf_, &method, &level, 1, nullptr);
    if (rc != UNZ_OK) {
      rc = ZipCode(rc);
      XLogZipError(rc);
      return rc;
    }
    XProgressNewStep(s_);
    std::string status = "Extrayendo \"" + it.rel + "\"";
    if (Event(15, status.c_str(), 0) == 0)
      Event(11, nullptr, static_cast<std::uint32_t>(it.facts.size));
    // A new file takes the permissions its entry asks for (none: 0644),
    // never setuid, setgid or sticky, and the creation applies the umask.
    mode_t mode = 0644;
    if (!it.existed && it.unixMode && ((it.externalAttr >> 16) & 0777) != 0)
      mode = static_cast<mode_t>((it.externalAttr >> 16) & 0777);
    int fd = sys::Open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       it.existed ? 0600 : mode);
    if (fd < 0) {
      int code = errno == EEXIST ? Taken(fresh) : Win(errno);
      unzCloseCurrentFile(uf_);
      return code;
    }
    made_.insert(it.rel);
    if (!it.existed) XLogPrint(7, "Creado archivo \"%s\".\r\n", target.c_str());
    int result = it.existed ? KeepOwnerAndMode(fd, it.old) : 0;
    std::uint64_t written = 0, writebackFrom = 0;
    EntryDecoder decoder(it.facts, VELOR_ARCHIVE_PASSWORD,
                         [&](const unsigned char* data, std::size_t count) -> int {
                           while (count > 0) {
                             ssize_t n = sys::Write(fd, data, count);
                             if (n < 0 && errno == EINTR) continue;
                             if (n <= 0) {
                               int code = n < 0 ? Win(errno, winerror::Op::Write)
                                                : static_cast<int>(winerror::kWriteFault);
                               XLogPrint(2, "Error escribiendo archivo. Codigo: %d.\r\n", code);
                               return code;
                             }
                             data += n;
                             count -= static_cast<std::size_t>(n);
                             written += static_cast<std::uint64_t>(n);
                           }
                           if (written - writebackFrom >= kWritebackRun) {
                             FlushSet::StartWriteback(fd, static_cast<off_t>(writebackFrom),
                                                      static_cast<off_t>(written - writebackFrom));
                             writebackFrom = written;
                           }
                           Event(12, nullptr, static_cast<std::uint32_t>(written));
                           return 0;
                         });
    std::vector<unsigned char> buf(kBlock);
    std::uint64_t rawRead = 0;
    while (result == 0) {
      int n = unzReadCurrentFile(uf_, buf.data(), static_cast<unsigned>(buf.size()));
      if (n < 0) {
        result = ZipCode(n);
        XLogZipError(result);
        break;
      }
      if (n == 0) break;
      rawRead += static_cast<unsigned>(n);
      result = decoder.Feed(buf.data(), static_cast<std::size_t>(n));
    }
    if (result == 0 && rawRead != it.facts.compressedSize) result = kZipCrcError;
    if (result == 0) result = decoder.Finish();
    if (result == kZipCrcError) XLogZipError(result);
    if (result == 0) {
      FlushSet::StartWriteback(fd, static_cast<off_t>(writebackFrom), 0);
      flush_.AddFile(fresh);
    }
    if (sys::Close(fd) != 0 && result == 0) result = Win(errno, winerror::Op::Write);
    unzCloseCurrentFile(uf_);
    return result;
  }

  // A replacing file keeps the old one's owner and group where the system
  // lets this user give them (else it stays the user's, as "cp -p" leaves
  // it), then its mode; the setuid or setgid bit only with the owner or
  // group it was meant for. 0 or the failure.
  static int KeepOwnerAndMode(int fd, const struct stat& old) {
    auto refused = [] { return errno == EPERM || errno == EINVAL; };
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (sys::Fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (!refused()) return Win(errno);
        if (old.st_gid != ::getegid() && sys::Fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
            !refused())
          return Win(errno);
      }
    }
    struct stat now {};
    if (sys::Fstat(fd, &now) != 0) return Win(errno);
    mode_t mode = old.st_mode & 07777;
    if (now.st_uid != old.st_uid) mode &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(S_ISGID);
    return sys::Fchmod(fd, mode) == 0 ? 0 : Win(errno);
  }

  // Renames the staged file over its target; the old one stays as
  // "<target>.updold" until the journal is marked.
  int Commit(Item& it) {
    std::string target = folder_ + it.rel;
    if (it.existed) {
      std::string old = target + kOldSuffix;
      if (sys::Link(target.c_str(), old.c_str()) != 0) {
        int e = errno;
        if (e == EEXIST) {
          // Not this run's old copy: the staged file goes, and the rollback
          // leaves this target and that file alone.
          ::unlink((target + kNewSuffix).c_str());
          made_.erase(it.rel);
          return Taken(old);
        }
        bool noLinks = e == EPERM || e == EXDEV || e == EMLINK || e == ENOTSUP || e == ENOSYS;
        if (!noLinks || sys::Rename(target.c_str(), old.c_str()) != 0) return Win(noLinks ? errno : e);
      }
    }
    if (sys::Rename((target + kNewSuffix).c_str(), target.c_str()) != 0) return Win(errno);
    return 0;
  }

  // The close, also after a failure: the reader, then every target still
  // open, with the progress over the entries.
  void Close() {
    if (uf_) {
      unzClose(uf_);
      uf_ = nullptr;
    }
    XProgressNewStep(s_);
    Event(16, "Cerrando archivos...", 0);
    Event(11, nullptr, static_cast<std::uint32_t>(items_.size()));
    if (items_.empty()) return;
    XLogPrint(7, "Cerrando archivos.\r\n");
    for (std::size_t i = 0; i < items_.size(); ++i) {
      CloseTarget(&items_[i]);
      Event(12, nullptr, static_cast<std::uint32_t>(i + 1));
    }
    XLogPrint(7, "Archivos cerrados.\r\n");
  }

  void CloseTarget(Item* it) {
    if (it->fd < 0) return;
    if (sys::Close(it->fd) != 0)
      XLogPrint(4, "Error cerrando archivo \"%s\". Codigo: %d.\r\n", (folder_ + it->rel).c_str(),
                Win(errno));
    it->fd = -1;
  }

  // What an installation that ended without its close leaves open.
  void CloseTargets() {
    if (uf_) unzClose(uf_);
    uf_ = nullptr;
    for (Item& it : items_) CloseTarget(&it);
  }

  XUpdaterState* s_;
  std::string folder_;
  unzFile uf_ = nullptr;
  ZipIo io_;  // the file tables' failures (and the archive's visible end)
  std::vector<Item> items_;
  std::unordered_set<std::string> names_;  // the entries' names, folded
  InstallJournal journal_;
  CreatedFolders created_;  // the journal's folders, and "" for a new target folder
  std::vector<std::string> pathCreated_;  // the target folder's own path, parents first
  bool journalWritten_ = false;  // a journal of this installation is on disk
  bool undone_ = false;          // the journal was rolled back or finished
  std::unordered_set<std::string> made_;  // journal paths this run created
  std::string backupPath_;
  FlushSet flush_;  // what must be on disk before the commit
};

}  // namespace

void SetInstallCommitHook(InstallCommitHook hook) { g_commit_hook = hook; }
void SetInstallAllocationFails(bool fails) { g_allocation_fails = fails; }

std::string BackupTempName(const std::string& folder, const std::string& name) {
  return folder + "." + name + ".updtmp";
}

bool IsBackupOf(const XComponent& c, std::string_view name) {
  const std::string prefix = std::to_string(c.app) + "_" + std::to_string(c.module) + "_";
  if (!name.starts_with(prefix) || !name.ends_with(".zip")) return false;
  std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  std::size_t us = rest.find('_');
  auto digits = [](std::string_view v) {
    return !v.empty() && v.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return us != std::string_view::npos && digits(rest.substr(0, us)) && digits(rest.substr(us + 1));
}

std::string BackupName(const XComponent* c) {
  if (!c) return kRootBackupName;
  return std::to_string(c->app) + "_" + std::to_string(c->module) + "_" + std::to_string(c->version) +
         "_" + std::to_string(c->update) + ".zip";
}

namespace {

// The temporary backups a cut run may have left in `folder`: the backup
// of `c` being written, and for the root folder the copy of the old one.
void RemoveBackupTemporaries(const std::string& folder, const XComponent* c) {
  std::vector<std::string> temps{BackupTempName(folder, BackupName(c))};
  if (!c) temps.push_back(BackupTempName(folder, kBackupCopyName));
  for (const std::string& temp : temps) {
    struct stat st {};
    if (::lstat(temp.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(temp.c_str()) == 0) XLogPrint(7, "Borrado archivo \"%s\".\r\n", temp.c_str());
  }
}

// A component folder that is missing may have been half made by a run cut
// before it renamed it into place: "<first missing>.updnew" holding the
// rest of the path and perhaps the journal. It goes, with what that run
// put in it, unless another run holds it; a folder of that name that is
// not this updater's (neither marked nor holding its journal) stays. 0,
// or the failure that stops the run.
int RecoverUnmadeFolder(XUpdaterState* s, const std::string& folder, const XComponent* c) {
  const std::string p = path::WithTrailingSlash(folder);
  std::string first;  // the first missing folder of the path
  for (std::size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1)) {
    const std::string prefix = p.substr(0, slash);
    struct stat st {};
    const bool found = ::stat(prefix.c_str(), &st) == 0;
    if (found && S_ISDIR(st.st_mode)) continue;
    if (!found && errno == ENOENT) first = prefix;  // a file in the way: nothing was made
    break;
  }
  if (first.empty()) return 0;
  const std::string temp = first + kNewSuffix;
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  const std::string inside = temp + p.substr(first.size());
  // Only this updater's own: still marked, or holding its journal (whole or
  // being written). Another folder of that name stays as it is.
  const bool marked = (st.st_mode & kUnmadeMark) != 0 && st.st_uid == ::geteuid();
  struct stat journal {};
  if (!marked && ::lstat((inside + kJournalName).c_str(), &journal) != 0 &&
      ::lstat((inside + kJournalTempName).c_str(), &journal) != 0)
    return 0;
  if (::stat(inside.c_str(), &st) == 0) {
    if (int code = s->folderLocks.Hold(inside); code != 0) return code;
    RemoveBackupTemporaries(inside, c);
    if (int code = RecoverJournal(inside); code != 0) return code;
  }
  // What is left of the chain, deepest first; only empty folders go.
  for (std::string up = inside;;) {
    while (up.size() > 1 && up.back() == '/') up.pop_back();
    if (::rmdir(up.c_str()) != 0 && errno != ENOENT) break;
    if (up.size() <= temp.size()) break;
    up.erase(up.rfind('/'));
  }
  return 0;
}

}  // namespace

int XUpdRecover(XUpdaterState* s) {
  auto recover = [s](const std::string& folder, const XComponent* c) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT) return RecoverUnmadeFolder(s, folder, c);
    if (int code = s->folderLocks.Hold(folder); code != 0) return code;
    RemoveBackupTemporaries(folder, c);
    return RecoverJournal(folder);
  };
  int code = recover(s->rootFolder, nullptr);
  for (const XComponent* c = s->components; c && code == 0; c = c->next)
    if (!c->folder.empty()) code = recover(c->folder, c);
  return code;
}

int XCreateFolderPath(const std::string& path, std::vector<std::string>* created) {
  std::vector<std::string> missing;
  if (int code = MissingFolders(path, &missing); code != 0) return code;
  for (const std::string& prefix : missing) {
    bool made = false;
    if (int code = MakeFolder(prefix, &made); code != 0) return code;
    if (made && created) created->push_back(prefix);
  }
  return 0;
}

int XUpdInstall(XUpdaterState* state) {
  Installer installer(state);
  return installer.Run();
}

}  // namespace velor::updater
