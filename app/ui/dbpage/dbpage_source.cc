/*
 * Feeds the page with rows read from the texts table and holds the settings that decide their
 * look. Each move builds a fresh item through NewItem and reads its description by record
 * position; nullptr means there is no row to show. Engine failures go to NoteReadFailure, which
 * either throws them on or keeps one message for TakeReadFailure. PaintData turns the per-level
 * fonts, the colours and the switches into the TPaintData a row paints with, and LoadSettings and
 * SaveSettings carry the same values to and from the ini file.
 */
#include "ui/dbpage/dbpage_source.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "dblayer/db.h"
#include "dblayer/dberror.h"
#include "foundation/exceptions.h"
#include "ui/errors.h"
#include "ui/exfont.h"
#include "ui/readerrors.h"

namespace velor::navi {

namespace {

constexpr int kMaxSpacing = 1000;   // InterLine and ChapterHeight, pixels
constexpr int kMaxFontSize = 1000;  // points

// Indexed by TDBPageItem::Level(): the sample stands for the code width of that level when the
// column is measured.
const char* const kSampleCodes[kPageLevels] = {"",        "88",         "88.88",
                                               "8888.88", "8888.88.88", "8888.88.88.88"};

ui::Font FontOf(std::string_view text) {
  ui::Font font;
  TextToFont(font, text);
  return font;
}

std::string Key(const char* name, int level) {
  return std::string(name) + std::to_string(level);
}

// A font text that converts and whose size is in range, else nullopt.
std::optional<ui::Font> ParseFont(const ui::Font& current, const std::string& text) {
  // Starting from the current font lets a text that names only some parts keep the others. Sizes 1
  // and 1000 still pass.
  ui::Font font = current;
  try {
    TextToFont(font, text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (font.size < 1 || font.size > kMaxFontSize) return std::nullopt;
  return font;
}

std::optional<ui::Color> ParseColor(const std::string& text) {
  try {
    return ui::StringToColor(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool IsStyleLetters(const std::string& text) {
  // Case matters, and an empty text passes, which means no extra style: "bi" is accepted, "Bold"
  // is not.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == 'b' || c == 'i' || c == 'u' || c == 's'; });
}

}  // namespace

// The column is the widest sample plus the widest "M" as margin: 90 and 12 give 102. Levels that
// are not Counted take no part. dash_width becomes the average character width of the font with
// the widest "M", the first one on a tie, and keeps its value when no level counts. The canvas is
// left with the last font measured.
int MeasureCodeColumn(const PageFonts& fonts, ui::Canvas& canvas, int& dash_width) {
  int widest_m = 0;
  int widest = 0;
  for (int level = 0; level < kPageLevels; ++level) {
    if (!fonts[level].Counted) continue;
    canvas.SetFont(fonts[level].Font);
    const int m = canvas.TextWidth("M");
    if (m > widest_m) {
      widest_m = m;
      dash_width = canvas.Metrics().tm.ave_char_width;
    }
    widest = std::max(widest, canvas.TextWidth(kSampleCodes[level]));
  }
  return widest + widest_m;
}

TDBPageSource::TDBPageSource(DescFactory make, foundation::TObject* context)
    : TDBPageSource(std::move(make), context, "DBPage") {}

TDBPageSource::TDBPageSource(DescFactory make, foundation::TObject* context, std::string section)
    : section_(std::move(section)), make_(std::move(make)), context_(context) {
  for (int level = 0; level < kPageLevels; ++level) {
    // The texts have the form PaintData builds: name, "@", size, style letters, colour.
    const char* text = level == 1   ? "Arial@12bclGreen"
                       : level == 2 ? "Arial@10bclWindowText"
                                    : "Arial@10clWindowText";
    code_fonts_[level] = {FontOf(text), true};
    desc_fonts_[level] = {FontOf(text), true};
  }
}

TDBPageSource::~TDBPageSource() = default;

std::unique_ptr<TDBPageItem> TDBPageSource::NewItem() {
  auto item = std::make_unique<TDBPageItem>(make_, this, context_);
  // The item's constructor has just switched the class-wide flag off; this sets it from
  // show_errors_. The new description's own ShowErrors stays off.
  tariff::TCustomDesc::SetShowErrors(show_errors_);
  return item;
}

// There are three outcomes: the item; nullptr with the failure noted when the engine fails;
// nullptr with the position warning when the record is not there or reports itself unreadable.
std::unique_ptr<TObjectPageItem> TDBPageSource::ItemAt(int position) {
  std::unique_ptr<TDBPageItem> item = NewItem();
  bool read = false;
  try {
    // The sign is tested before the cast, so -1 goes to the warning and is never read as
    // 4294967295.
    read = position >= 0 && item->Desc().ReadPosition(static_cast<std::uint32_t>(position));
  } catch (const dblayer::EDBError& e) {
    NoteReadFailure(e);
    return nullptr;
  } catch (const foundation::Exception&) {
    read = false;  // the record's own report of a position it could not read
  }
  if (read) return item;
  item.reset();
  ShowPositionError(position);
  return nullptr;
}

// A read that returns false is the normal end of a walk and gives nullptr without a warning. Only
// engine errors are caught here; other exceptions reach the caller.
std::unique_ptr<TObjectPageItem> TDBPageSource::ReadItem(
    const std::function<bool(tariff::TCustomDesc&)>& read) {
  std::unique_ptr<TDBPageItem> item = NewItem();
  try {
    if (!read(item->Desc())) return nullptr;
  } catch (const dblayer::EDBError& e) {
    NoteReadFailure(e);
    return nullptr;
  }
  return item;
}

std::unique_ptr<TObjectPageItem> TDBPageSource::First() {
  return ReadItem([](tariff::TCustomDesc& d) { return d.ReadRecord(dblayer::kModeFirst); });
}

std::unique_ptr<TObjectPageItem> TDBPageSource::Last() {
  return ReadItem([](tariff::TCustomDesc& d) { return d.ReadRecord(dblayer::kModeLast); });
}

std::unique_ptr<TObjectPageItem> TDBPageSource::Next(const TObjectPageItem* from) {
  if (!from) return nullptr;
  // The new description starts from the position of `from`, so the walk does not depend on where
  // an earlier item's description stands.
  const auto position = static_cast<std::uint32_t>(from->Position());
  return ReadItem([&](tariff::TCustomDesc& d) { return d.ReadNextFrom(position); });
}

std::unique_ptr<TObjectPageItem> TDBPageSource::Prior(const TObjectPageItem* from) {
  if (!from) return nullptr;
  const auto position = static_cast<std::uint32_t>(from->Position());
  return ReadItem([&](tariff::TCustomDesc& d) { return d.ReadPriorFrom(position); });
}

void TDBPageSource::NoteReadFailure(const std::exception& failure) {
  // A bare throw passes on the exception being handled, so this may only be called from inside a
  // catch block; elsewhere it would end the program.
  if (RaiseReadFailures) throw;
  // The first failure is kept and later ones are dropped, also after it has been taken, until
  // ReadFailuresAgain.
  if (!read_failure_ && !failure_reported_) read_failure_ = failure.what();
}

// Hands the message over once. Setting failure_reported_ keeps repaints over the same damaged
// record from raising it again.
std::optional<std::string> TDBPageSource::TakeReadFailure() {
  if (!read_failure_) return std::nullopt;
  failure_reported_ = true;
  return std::exchange(read_failure_, std::nullopt);
}

// Clears both the waiting message and the reported mark, so the next failure is noted afresh.
void TDBPageSource::ReadFailuresAgain() {
  read_failure_.reset();
  failure_reported_ = false;
}

std::string TDBPageSource::UnreadableText() {
  return "texto ilegible";
}

// Expects data.Flags to be filled in already. The chapter fields keep their defaults unless the
// row shows banners.
void TDBPageSource::PaintData(const TDBPageItem& item, TPaintData& data) {
  const int level = std::clamp(item.Level(), 0, kPageLevels - 1);
  const ui::Font& code = code_fonts_[level].Font;
  const ui::Font& desc = desc_fonts_[level].Font;
  data.ShowChapterLine = ShowChapter && level == 1;
  if (data.ShowChapterLine) {
    data.ChapterFont = ChapterFont;
    data.ChapterHeight = ChapterHeight;
  }
  data.CodeFont = code.name + "@" + std::to_string(code.size) + StyleLetters(code.style);
  data.DescFont = desc.name + "@" + std::to_string(desc.size) + StyleLetters(desc.style);
  const bool has_notes = item.Desc().Notas().Count() > 0 && ShowNotas;
  data.RangeColor = RangeColor;
  if (data.Flags & opSelected) {
    data.CodeBG = CodeSelectedBG;
    // Selection changes only the colour at the end of the font text; name, size and style stay
    // those of the level, so a selected row keeps its layout.
    data.CodeFont += ui::ColorToString(CodeSelectedFG);
  } else {
    data.CodeBG = CodeBG;
    data.CodeFont += ui::ColorToString(code.color);
  }
  // The description's background is the same selected or not; PaintRow shows the selection there
  // with a frame.
  data.DescBG = DescBG;
  // A line with notes adds the NotasFont letters to its own style and ends with NotasFG instead of
  // the level's colour.
  if (has_notes)
    data.DescFont += NotasFont + ui::ColorToString(NotasFG);
  else
    data.DescFont += ui::ColorToString(desc.color);
}

TPageFontEntry TDBPageSource::GetCodeFont(int level) const {
  // A level out of range reads as a blank entry, and the setters ignore it, so callers need no
  // check of their own.
  return level >= 0 && level < kPageLevels ? code_fonts_[level] : TPageFontEntry{};
}
void TDBPageSource::SetCodeFont(int level, const TPageFontEntry& entry) {
  if (level >= 0 && level < kPageLevels) code_fonts_[level] = entry;
}
TPageFontEntry TDBPageSource::GetDescFont(int level) const {
  return level >= 0 && level < kPageLevels ? desc_fonts_[level] : TPageFontEntry{};
}
void TDBPageSource::SetDescFont(int level, const TPageFontEntry& entry) {
  if (level >= 0 && level < kPageLevels) desc_fonts_[level] = entry;
}
int TDBPageSource::GetInterLine(int level) const {
  return level >= 0 && level < kPageLevels ? inter_line_[level] : 0;
}
void TDBPageSource::SetInterLine(int level, int value) {
  if (level >= 0 && level < kPageLevels) inter_line_[level] = value;
}

// The key names must match those in ReadSettings. Of each font entry only the font is stored;
// Counted stays as the constructor set it.
void TDBPageSource::SaveSettings() {
  foundation::TXIniFile ini(foundation::GetIniFileName());
  const std::string section = foundation::UserSectionName(section_);
  for (int n = 0; n < kPageLevels; ++n) {
    ini.WriteInteger(section, Key("InterLine", n), inter_line_[n]);
    ini.WriteString(section, Key("CodeFont", n), FontToText(code_fonts_[n].Font));
    ini.WriteString(section, Key("DescripcionFont", n), FontToText(desc_fonts_[n].Font));
  }
  ini.WriteString(section, "CodeSelectedBG", ui::ColorToString(CodeSelectedBG));
  ini.WriteString(section, "CodeSelectedFG", ui::ColorToString(CodeSelectedFG));
  ini.WriteString(section, "CodeBG", ui::ColorToString(CodeBG));
  ini.WriteString(section, "DescBG", ui::ColorToString(DescBG));
  ini.WriteString(section, "RangeColor", ui::ColorToString(RangeColor));
  ini.WriteString(section, "NotasFont", NotasFont);
  ini.WriteString(section, "NotasFG", ui::ColorToString(NotasFG));
  ini.WriteBool(section, "ShowNotas", ShowNotas);
  ini.WriteBool(section, "ShowChapter", ShowChapter);
  ini.WriteString(section, "ChapterFont", ChapterFont);
  ini.WriteInteger(section, "ChapterHeight", ChapterHeight);
  ini.Save();
}

void TDBPageSource::LoadSettings() {
  const std::string path = foundation::GetIniFileName();
  // With no file, or no keys in this section, the current values are written first, so the section
  // exists for editing and is then read back.
  bool write_first = !std::filesystem::exists(path);
  if (!write_first) {
    // This reader goes out of scope before SaveSettings opens the same file, and a new one is
    // opened below to see what was written.
    foundation::TXIniFile ini(path);
    std::vector<std::string> keys;
    ini.ReadSection(foundation::UserSectionName(section_), keys);
    write_first = keys.empty();
  }
  if (write_first) SaveSettings();
  foundation::TXIniFile ini(path);
  ReadSettings(ini);
}

void TDBPageSource::ReadSettings(foundation::TXIniFile& ini) {
  const std::string section = foundation::UserSectionName(section_);
  // Each key on its own: a value that does not convert keeps the current one.
  auto read = [&](std::string_view key) -> std::optional<std::string> {
    // Looking the key up first tells a missing key from one with an empty value.
    if (!ini.FindItem(section, key)) return std::nullopt;
    return ini.ReadString(section, key, "");
  };
  // A spacing that does not read as an integer, or lies outside 0..1000.
  auto read_spacing = [&](std::string_view key, int& value) {
    // The fallback is negative, so a missing or unreadable number fails the range test below and
    // the old value stays.
    constexpr int kUnread = std::numeric_limits<int>::min();
    const int v = ini.ReadInteger(section, key, kUnread);
    if (v >= 0 && v <= kMaxSpacing) value = v;
  };
  auto read_font = [&](std::string_view key, ui::Font& font) {
    if (auto text = read(key))
      if (auto f = ParseFont(font, *text)) font = *f;
  };
  auto read_color = [&](std::string_view key, ui::Color& color) {
    if (auto text = read(key))
      if (auto c = ParseColor(*text)) color = *c;
  };
  for (int n = 0; n < kPageLevels; ++n) {
    read_spacing(Key("InterLine", n), inter_line_[n]);
    read_font(Key("CodeFont", n), code_fonts_[n].Font);
    read_font(Key("DescripcionFont", n), desc_fonts_[n].Font);
  }
  read_color("CodeSelectedBG", CodeSelectedBG);
  read_color("CodeSelectedFG", CodeSelectedFG);
  read_color("CodeBG", CodeBG);
  read_color("DescBG", DescBG);
  read_color("RangeColor", RangeColor);
  // The letters are joined into a font text between style and colour, so anything else would spoil
  // that text.
  if (auto text = read("NotasFont"))
    if (IsStyleLetters(*text)) NotasFont = *text;
  read_color("NotasFG", NotasFG);
  ShowNotas = ini.ReadBool(section, "ShowNotas", ShowNotas);
  ShowChapter = ini.ReadBool(section, "ShowChapter", ShowChapter);
  // The text itself is kept and the parsed font is only a test. It is tried against a default font
  // because TakeFont completes it from one when painting.
  if (auto text = read("ChapterFont"))
    if (ParseFont(ui::Font{}, *text)) ChapterFont = *text;
  read_spacing("ChapterHeight", ChapterHeight);
}

}  // namespace velor::navi
