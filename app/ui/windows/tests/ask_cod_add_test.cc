// The additional-code question: its items, what OK gives for each item and
// the choice made without asking.
#include "ui/windows/ask_cod_add.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "ui/windows/tests/ansi_text.h"

namespace velor::navi {
namespace {


// Runs the eight combinations of the three flags. A result stands for the kind of code and not for
// the item's position: 1 for codes, 2 for extended, 3 for franchises, so extended with franchises
// gives 2 and 3. Captions carry a number only when both codes and extended are on.
TEST(AskCodAdd, ItemsResultsAndSingleChoiceForEveryFlagCombination) {
  struct Case {
    bool codes, extended, franchises;
    std::vector<std::string> captions;  // UTF-8
    std::vector<int> results;           // OK with item 0, 1, 2
    int single;                         // the choice without asking, -1 ask
  } cases[] = {
      {false, false, false, {}, {0, 0, 0}, 0},
      {true, false, false, {"Código A&dicional"}, {1, 0, 0}, 1},
      {false, true, false, {"Código A&dicional"}, {2, 0, 0}, 2},
      {false, false, true, {"&Franquicias"}, {3, 0, 0}, 3},
      {true, true, false, {"Código Adicional &1", "Código Adicional &2"}, {1, 2, 0}, -1},
      {true, false, true, {"Código A&dicional", "&Franquicias"}, {1, 3, 0}, -1},
      {false, true, true, {"Código A&dicional", "&Franquicias"}, {2, 3, 0}, -1},
      {true, true, true, {"Código Adicional &1", "Código Adicional &2", "&Franquicias"}, {1, 2, 3}, -1},
  };
  for (const Case& c : cases) {
    const CodAddAvailability a{c.codes, c.extended, c.franchises};
    // The flags as digits name the failing row: 101 is codes and franchises without extended.
    const std::string name = std::to_string(c.codes) + std::to_string(c.extended) +
                             std::to_string(c.franchises);
    const std::vector<CodAddItem> items = CodAddItems(a);
    std::vector<std::string> captions;
    for (const CodAddItem& item : items) captions.push_back(U(item.caption));
    EXPECT_EQ(captions, c.captions) << name;
    // Runs to item 2 even when there are fewer items; an index past the end must give 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CodAddResult(items, i), c.results[i]) << name << " item " << i;
    EXPECT_EQ(CodAddResult(items, -1), kCodAddNone) << name;
    // With no item or one there is nothing to ask; two or more give -1.
    EXPECT_EQ(CodAddSingleChoice(a), c.single) << name;
  }
}

}  // namespace
}  // namespace velor::navi
