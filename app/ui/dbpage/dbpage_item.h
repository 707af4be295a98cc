// TDBPageItem: one line of the tariff texts as a row of the paged list
// control. It owns its description and paints it as the page views show it:
// the code in its column, one dash per indent level, the description
// justified beside it and, on chapter rows, the section and chapter banners
// between rules.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/object.h"
#include "tariff/desc.h"
#include "ui/color.h"
#include "ui/objpage/objpage_item.h"

namespace velor::navi {

class TDBPageSource;

// What one row is painted with; filled by the source's PaintData.
struct TPaintData {
  ui::Color CodeBG = ui::clWindow;  // background of the code box
  ui::Color DescBG = ui::clWindow;  // background of the description
  std::string CodeFont;             // font texts (ui/exfont.h)
  std::string DescFont;
  std::string ChapterFont;           // of the chapter and section banners
  bool ShowChapterLine = false;      // a chapter row with banners and rules
  int ChapterHeight = 0;             // spacing around the banners, pixels
  unsigned Flags = 0;                // the row's TObjectPageFlags
  ui::Color RangeColor = ui::clRed;  // code colour of a code with an extra line
};

// Makes the description an item reads into.
using DescFactory = std::function<std::unique_ptr<tariff::TCustomDesc>()>;

class TDBPageItem : public TObjectPageItem {
 public:
  // Creates the description, hands it `context` (its SetSource), then makes
  // descriptions quiet: the class-wide show-errors default and this one's
  // own flag go off, since page walks read past both ends.
  TDBPageItem(const DescFactory& make, TDBPageSource* source, foundation::TObject* context);
  // Takes over a description already read (an in-memory one in tests).
  TDBPageItem(std::unique_ptr<tariff::TCustomDesc> desc, TDBPageSource* source);
  ~TDBPageItem() override;

  // The description's record ID: the data offset in the texts table, the
  // list index in a code list.
  int Position() const override;
  void Paint(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas, unsigned flags,
             int index) override;
  int Height(TObjectPage& page, ui::Rect rect, ui::Canvas& canvas) override;
  // A chapter row (with its banners) heads whatever follows it; any other
  // line heads a next line indented deeper than itself.
  bool KeepsWithNext(const TObjectPageItem& next) const override;

  // Half the code key's length: 0 a text line, 1 chapter, 2 heading, 3
  // subheading, 4 and 5 the longer codes.
  int Level() const;
  tariff::TCustomDesc& Desc() const { return *desc_; }
  TDBPageSource* Source() const { return source_; }

  // Paints (`measure` false) or only measures the row in `r`; returns its
  // height either way: Paint and Height are this routine. On a printer
  // canvas the sizes are scaled from the page's screen resolution and
  // nothing but text and rules is drawn.
  int PaintRow(TObjectPage& page, ui::Rect r, bool measure, unsigned flags, ui::Canvas& canvas);

 private:
  std::unique_ptr<tariff::TCustomDesc> desc_;
  TDBPageSource* source_;  // not owned
};

}  // namespace velor::navi
