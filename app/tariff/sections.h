// The 21 sections of the tariff: the first chapter of each and its title
// (the section's Roman numeral, a line feed and its name, from string-table
// entries 18000..18020). The page views draw the title as a banner above
// the chapter that opens a section.
#pragma once

#include "foundation/tstring.h"

namespace velor::tariff {

// Fills the section lists from the string table (start-up); a second call
// refills them.
void LoadSectionTitles();
// Empties the lists (program end).
void FreeSectionTitles();
// True with `text` set to the section's title when `chapter` opens a tariff
// section; else false and `text` unchanged. False before LoadSectionTitles.
bool GetSectionTitle(int chapter, foundation::TString& text);

}  // namespace velor::tariff
