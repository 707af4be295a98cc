// The program's settings file (NAVI.INI): a whole INI file held in memory,
// read when the object is created and written back whole, safely, when it is
// destroyed after a change. Also the per-user section names, the list of
// known users, and the saving and restoring of window places.
//
// File format, read: lines end at CR, CR LF or LF; a NUL ends a line's text;
// each line is trimmed of
// blanks and tabs and empty lines are skipped; "[name]" (3 bytes or more)
// starts a section, a repeated name another one; lines before the first
// section, lines starting with ";" and lines without "=" are skipped; else
// the text before the first "=" is the key and the rest the value, both
// trimmed. Sections are then sorted by name (stable).
// Written: per section "[name]", its items sorted by key (stable) as
// "key=value", then one empty line; Windows-1252 bytes, every line ending in
// CR LF. Names compare by one fixed case fold (ASCII and Latin-1 letters).
//
// A name is written only when that line reads back as the same name: see
// ValidIniKeyName and ValidIniSectionName. Values cannot open a line (CR and
// LF become blanks, a NUL ends them), so every written file reads back as the
// object that wrote it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/platform.h"

namespace velor::foundation {

// The case fold names compare by: a..z and the Latin-1 small letters to
// their capitals.
unsigned char IniFold(unsigned char c);
// <0, 0, >0 as `a` sorts before, with or after `b` under the fold.
int IniCompare(std::string_view a, std::string_view b);

// Whether `key` reads back as itself from a "key=value" line: not empty, no
// "=", CR, LF or NUL, not starting with ";" or "[", no blank or tab at
// either end.
bool ValidIniKeyName(std::string_view key);
// Whether `name` reads back as itself from a "[name]" line: not empty, no
// "]", CR, LF or NUL, no blank at either end.
bool ValidIniSectionName(std::string_view name);

class TIniItem {
 public:
  // Both are stored trimmed of blanks and tabs; the value also loses what
  // follows a NUL, and its CR and LF become blanks.
  TIniItem(std::string_view key, std::string_view value);
  const std::string& Key() const { return key_; }
  const std::string& Value() const { return value_; }
  void SetValue(std::string_view value);

 private:
  std::string key_;
  std::string value_;
};

class TIniSection {
 public:
  explicit TIniSection(std::string_view name) : name_(name) {}
  const std::string& Name() const { return name_; }
  // Sorts the keys on first use; the index of the first item with that key,
  // or -1.
  int IndexOfKey(std::string_view key);
  // A new item, appended (after its equals, once sorted).
  TIniItem& AddItem(std::string_view key, std::string_view value);
  // Replaces the value of the first item with that key, else adds one.
  void SetValue(std::string_view key, std::string_view value);
  const std::vector<std::unique_ptr<TIniItem>>& Items() const { return items_; }
  bool Sorted() const { return sorted_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<TIniItem>> items_;
  bool sorted_ = false;
};

// The largest settings file read: far above what any number of users'
// settings take, far below what would strain the program's memory.
inline constexpr std::size_t kMaxIniFileSize = 4u << 20;

class TXIniFile {
 public:
  // Stores the path and reads the file. An empty path names no file: the
  // object is read from nothing and never saved (Parse fills it).
  explicit TXIniFile(std::string path);
  // Saves when modified.
  ~TXIniFile();
  TXIniFile(const TXIniFile&) = delete;
  TXIniFile& operator=(const TXIniFile&) = delete;

  // Reads the file once per object, when it exists. A file that exists but
  // cannot be read whole (no permission, an I/O error, a folder, a FIFO or
  // a device in its place, more than kMaxIniFileSize bytes, fewer bytes than
  // it holds) leaves the object empty and marks it unreadable: reads give
  // their defaults and no save replaces the file. Nothing here blocks.
  void Load();
  // Writes every section to the path through a temporary file in the same
  // folder, flushed and renamed over the old file (whose permission bits it
  // keeps). On failure the old file stays whole, the temporary file goes and
  // one line (path, error) goes to stderr. An unreadable object refuses
  // before creating anything, with that line naming the read's error; an
  // object of no file writes nothing. Clears modified either way; returns
  // whether the file was written.
  bool Save();

  TIniSection* FindSection(std::string_view name);
  // A new, empty section, cached; nullptr (nothing added) when the name
  // fails ValidIniSectionName.
  TIniSection* AddSection(std::string_view name);
  TIniItem* FindItem(std::string_view section, std::string_view key);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value);
  int ReadInteger(std::string_view section, std::string_view key, int default_value);
  bool ReadBool(std::string_view section, std::string_view key, bool default_value);
  // Each returns false, changing nothing, when the section or key name could
  // not read back (ValidIniSectionName, ValidIniKeyName); else true.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);
  // Appends the section's key names in its current order.
  void ReadSection(std::string_view section, std::vector<std::string>& keys);
  void EraseSection(std::string_view section);

  const std::string& FileName() const { return path_; }
  bool Modified() const { return modified_; }
  bool Loaded() const { return loaded_; }
  // The errno that kept an existing file from being read, or 0.
  int ReadError() const { return read_error_; }
  const std::vector<std::unique_ptr<TIniSection>>& Sections() const { return sections_; }

  // The bytes Save writes.
  std::string Image() const;
  // Parses `bytes` as the file's contents (what Load does with the file).
  void Parse(std::string_view bytes);

 private:
  std::string path_;
  std::vector<std::unique_ptr<TIniSection>> sections_;
  bool sorted_ = false;
  bool modified_ = false;
  bool loaded_ = false;
  int read_error_ = 0;  // non-zero: the file exists but was not read; never saved over
  std::string cached_name_;
  TIniSection* cached_ = nullptr;
};

// The program's INI path and users.
std::string DefaultIniFileName();
void SetIniFileName(std::string path);
std::string GetIniFileName();
std::string CurrentIniFileName();
std::string UserSectionName(std::string_view name);
std::string GetCurrentUser();
bool UserExists(std::string_view name);
// The warning box for a settings file `path` that exists but cannot be read
// (TXIniFile::Load's cases: the program then runs on the defaults and saves
// nothing over it); nothing for a file that reads or is missing. Returns
// whether it warned.
bool WarnUnreadableSettings(const std::string& path);
// Makes `name` (trimmed) the current user, offering to create an unknown
// one; refuses a name that could not be a section name with a warning box.
// Returns whether the name (or no user, for an empty one) became current.
bool SetCurrentUser(std::string_view name);
// Adds `name` to the users section; false (nothing written) when it cannot
// be a key name.
bool AddUser(std::string_view name);
// Whether `name` (already trimmed) can be a user name.
bool ValidUserName(std::string_view name);

// Window places under Left, Top, Width, Height, WinState; `path` nullopt:
// DefaultIniFileName.
void SaveFormPlacement(std::optional<std::string> path, std::string_view section,
                       ui::WindowHandle form);
void RestoreFormPlacement(std::optional<std::string> path, std::string_view section,
                          ui::WindowHandle form);

}  // namespace velor::foundation
