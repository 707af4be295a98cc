// TDBPageSource: the paged list control's source over the whole texts table
// (the texts window), with the paint settings of its rows: fonts, colours
// and spacing per level, kept in NAVI.INI under the source's own section.
// The code-list sources derive from it (ui/dbpage/dbpage_lists.h).
//
// NAVI.INI section ("DBPage", "DBPageFind" or "DBPageRecons", per user as
// UserSectionName forms it), written in this order, n = 0..5 the level:
//   InterLine<n>        pixels above and below a row        0..1000
//   CodeFont<n>         font text of the code (ui/exfont.h)  size 1..1000
//   DescripcionFont<n>  font text of the description         size 1..1000
//   CodeSelectedBG, CodeSelectedFG, CodeBG, DescBG, RangeColor
//                       colour texts (ColorToString)
//   NotasFont           style letters (b, i, u, s) added for a text with notes
//   NotasFG             colour of a text with notes
//   ShowNotas, ShowChapter   1 / 0
//   ChapterFont         font text of the banners
//   ChapterHeight       pixels around the banners                0..1000
// Reading takes every key on its own: a value that does not convert or lies
// outside its range keeps the setting's current value.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/object.h"
#include "foundation/xinifile.h"
#include "ui/canvas.h"
#include "ui/color.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/font.h"
#include "ui/objpage/objpage_item.h"

namespace velor::navi {

inline constexpr int kPageLevels = 6;

struct TPageFontEntry {
  ui::Font Font;
  // Code fonts: the level takes part in the code column's width. Carried
  // and edited for the description fonts, not used in painting.
  bool Counted = true;
};
using PageFonts = std::array<TPageFontEntry, kPageLevels>;

// The code column's width on `canvas`: the widest sample code of the counted
// levels ("", "88", "88.88", "8888.88", "8888.88.88", "8888.88.88.88") plus
// the widest "M" among them; `dash_width` becomes the average character width
// of the font with that widest "M" (unchanged when no level is counted).
// The canvas keeps the last counted font.
int MeasureCodeColumn(const PageFonts& fonts, ui::Canvas& canvas, int& dash_width);

class TDBPageSource : public TObjectListClass {
 public:
  // A source over the texts table: items read descriptions made by `make`,
  // each handed `context` (the table). Settings are the "DBPage" defaults.
  TDBPageSource(DescFactory make, foundation::TObject* context);
  ~TDBPageSource() override;

  // No size: the page shows no scroll bar.
  int Count() override { return 0; }
  int IndexOf(const TObjectPageItem*) override { return -1; }
  std::unique_ptr<TObjectPageItem> ItemAtIndex(int) override { return nullptr; }
  // The item at `position`; a position that does not read warns "Imposible
  // leer posición [n]" and gives nil.
  std::unique_ptr<TObjectPageItem> ItemAt(int position) override;
  // The table's first / last line; nil, silently, when there is none.
  std::unique_ptr<TObjectPageItem> First() override;
  std::unique_ptr<TObjectPageItem> Last() override;
  // The line after / before `item`'s; nil for a nil item and at the ends.
  std::unique_ptr<TObjectPageItem> Next(const TObjectPageItem* item) override;
  std::unique_ptr<TObjectPageItem> Prior(const TObjectPageItem* item) override;
  // Reads of the table that fail in the engine (a damaged or cut file) show
  // no box while the page paints: the walk ends there (nil) and the first
  // failure's message, which names the file, is kept for TakeReadFailure.

  // The first read failure not yet handed over; once handed over, later
  // failures are kept quiet until ReadFailuresAgain.
  std::optional<std::string> TakeReadFailure() override;
  // Read failures are reported again (the source shows other contents).
  void ReadFailuresAgain();
  // While set (a listing prints), engine failures raise EDBError instead.
  bool RaiseReadFailures = false;

  // What the row of `item` is painted with; data.Flags are the row's flags
  // (set by the caller).
  virtual void PaintData(const TDBPageItem& item, TPaintData& data);
  // Writes every setting to NAVI.INI (GetIniFileName).
  virtual void SaveSettings();
  // Reads the settings; a missing file or an empty section is first written
  // with the current values.
  virtual void LoadSettings();
  // Reads the settings from the section of an INI image already in memory
  // (what LoadSettings does after opening the file).
  void ReadSettings(foundation::TXIniFile& ini);

  // Fonts per level; levels outside 0..5 give a default entry / are ignored.
  TPageFontEntry GetCodeFont(int level) const;
  void SetCodeFont(int level, const TPageFontEntry& entry);
  TPageFontEntry GetDescFont(int level) const;
  void SetDescFont(int level, const TPageFontEntry& entry);
  const PageFonts& CodeFonts() const { return code_fonts_; }
  // 0 outside 0..5 / ignored outside.
  int GetInterLine(int level) const;
  void SetInterLine(int level, int value);

  const std::string& SectionName() const { return section_; }

  // Set by the window from MeasureCodeColumn on the page's canvas whenever
  // the page is resized.
  int CodeColumnWidth = 0;
  int DashWidth = 0;

  // The remaining settings (the NAVI.INI keys of the same names).
  std::string NotasFont = "i";
  std::string ChapterFont = "Arial@11clHighLight";
  ui::Color NotasFG = ui::clBlue;
  ui::Color CodeSelectedFG = ui::clHighlightText;
  ui::Color CodeSelectedBG = ui::clHighlight;
  ui::Color CodeBG = ui::clWindow;
  ui::Color RangeColor = ui::clRed;
  ui::Color DescBG = ui::clWindow;
  bool ShowChapter = true;
  int ChapterHeight = 10;
  bool ShowNotas = true;

 protected:
  // The code-list sources choose their description class, context, section
  // and defaults.
  TDBPageSource(DescFactory make, foundation::TObject* context, std::string section);
  // A new item over a new, unread description.
  std::unique_ptr<TDBPageItem> NewItem();
  // Keeps `failure` as the one to report, unless one is waiting or was
  // reported already; with RaiseReadFailures it raises `failure` again.
  // requires: called inside the handler that caught `failure`.
  void NoteReadFailure(const std::exception& failure);
  // What a row whose description cannot be read shows in its place.
  static std::string UnreadableText();

  PageFonts code_fonts_;
  PageFonts desc_fonts_;
  std::array<int, kPageLevels> inter_line_{4, 40, 20, 4, 4, 4};
  std::string section_;

 private:
  DescFactory make_;
  foundation::TObject* context_;  // not owned
  // A new item read by `read`; nil when it reads nothing or the engine
  // fails (the failure noted).
  std::unique_ptr<TObjectPageItem> ReadItem(const std::function<bool(tariff::TCustomDesc&)>& read);

  bool show_errors_ = false;      // the default every item leaves behind
  std::optional<std::string> read_failure_;  // the first one, not yet reported
  bool failure_reported_ = false;            // quiet until ReadFailuresAgain
};

}  // namespace velor::navi
