// What dutyview prints for codes of the sample and of the duty-cases test
// source. Every expectation is written from the source files
// (data/sample/tariff.json, app/tariff/tests/duty_cases.json) by hand:
//  - each group shows its main line ("main" or the group's first own line,
//    else the first T line); SPG without one borrows TER's, SPG-Pmd with
//    "main": -1 keeps its base entry without a line;
//  - entry texts have their codes sorted, "," shown as ", ";
//  - the builder stores FILE-M records sorted by their bytes, so an order's
//    first record is the one whose country sorts first ("*L" before "ZA");
//  - the anti-dumping countries go to TER and to each group of the country.
#include "dutyview/dutyview.h"

#include <gtest/gtest.h>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "tariff/codekey.h"
#include "tariff/desc.h"
#include "tariff/dutytables.h"
#include "tariff/tests/tariff_fixture.h"

namespace velor::dutyview {
namespace {

using tariff::TariffDatabase;

class DutyView : public TariffDatabase {
 protected:
  void TearDown() override {
    foundation::ResetSeparatorsFromLocale();
    TariffDatabase::TearDown();
  }
  // dutyview's text for `code` of the variant, in UTF-8.
  std::string View(const char* variant, const char* code, bool canary, char separator) {
    tariff::OpenDatabase(tariff::DataDir(variant).c_str());
    tariff::SetCanaryMode(canary);
    foundation::SetDecimalSeparator(separator);
    tariff::TDBDer der;
    tariff::TCodeKey key;
    tariff::PadCodeKey(code, 10, key);
    if (!der.FindKey(key)) return "not read";
    return codepage::ToUtf8(codepage::Page::Cp1252, Describe(der));
  }
};

TEST_F(DutyView, AFullCodeOfThePeninsularTariff) {
  EXPECT_EQ(View("sample", "2208701000", false, ','),
            R"(code: 2208.70.10.00
field1: Licores dulces
unit: LA
iva: 21% notes 31
excise: Sí notes 21
export: AU - L notes 2
franchise: 1 1 0
dump: FO|CN
group 0 CEE
  regime: L notes 1
  dump: 
    0 "CEE" C = 0 % | - | - | notes - | order - | dump -
group 1 EFTA
  regime: L notes -
  dump: FO
    0 "EFTA" E = 0 % + AD S/Z | - | - | notes - | order - | dump FO
group 2 MEDITERRANEOS
  regime: L notes -
  dump: 
    0 "MEDITERRANEOS" M = 0 % | - | - | notes - | order - | dump -
group 3 ACP
  regime: L notes -
  dump: 
    0 "ACP" L = 0 % | - | - | notes - | order - | dump -
group 4 TER
  regime: VP - AU notes 2
  dump: FO, CN
    0 "TER" T = 9 % + 24,2 EUR/100 kg | - | MP 18,9 % | notes 1 | order - | dump FO, CN
    1 "JP, KR" T = 4,5 % | mp 8 EUR/100 kg | - | notes 2 | order - | dump -
    2 "K1CA, US" T = 0 % | - | - | notes 1 | order 09.4450/CA | dump -
    2 "S1ZA" T = 3,2 % | - | - | notes - | order - | dump -
    3 "S" T = 3,2 % | - | - | notes - | order - | dump FO, CN
    3 "K" T = 0 % | - | - | notes - | order 09.7701/*L | dump FO, CN
group 5 SPG
  regime: VP - AU notes 2
  dump: CN
    0 "SPG" T = 9 % + 24,2 EUR/100 kg | - | MP 18,9 % | notes 1 | order - | dump CN
    1 "AR, BR, IN" 1 = 6,5 % | - | - | notes - | order - | dump -
    2 "P1CN" 1 = 2,1 % | - | - | notes - | order - | dump CN
group 6 SPG-Pmd
  regime: VP - AU notes 2
  dump: 
    0 "SPG-Pmd" - = - | - | - | notes - | order - | dump -
    1 "BD, ET, KH" 2 = 0 % | - | - | notes - | order - | dump -
)");
}

// The Canary record gives IGIC, excise, trade regimes, APIC, AIEM and one
// more "&" line; every entry has its column-8 twin.
TEST_F(DutyView, TheSameCodeInTheCanaryTariffWithAPointSeparator) {
  EXPECT_EQ(View("sample", "2208701000", true, '.'),
            R"(code: 2208.70.10.00
field1: Licores dulces
unit: LA
iva: 15% notes -
excise: Sí notes 21
export: AU - L notes 2
franchise: 1 1 0
apic: 5% note 2
dump: FO|CN
group 0 CEE
  regime: L notes -
  aiem: -- note 0
  dump: 
    0 "CEE" C = 0 % | - | - | notes - | order - | dump -
      c8 = 0 % | - | -
group 1 EFTA
  regime: L notes -
  aiem: -- note 3
  dump: FO
    0 "EFTA" E = 0 % + AD S/Z | - | - | notes - | order - | dump FO
      c8 = 0 % + AD S/Z | - | -
group 2 MEDITERRANEOS
  regime: L notes -
  aiem: 15 note 1
  dump: 
    0 "MEDITERRANEOS" M = 0 % | - | - | notes - | order - | dump -
      c8 = 0 % | - | -
group 3 ACP
  regime: L notes -
  aiem: 15 note 1
  dump: 
    0 "ACP" L = 0 % | - | - | notes - | order - | dump -
      c8 = 0 % | - | -
group 4 TER
  regime: VP - AU notes -
  aiem: 15 note 1
  dump: FO, CN
    0 "TER" T = 9 % + 24.2 EUR/100 kg | - | MP 18.9 % | notes 1 | order - | dump FO, CN
      c8 = 9 % + 24.2 EUR/100 kg | - | MP 18.9 %
    1 "JP, KR" T = 4.5 % | mp 8 EUR/100 kg | - | notes 2 | order - | dump -
      c8 = 4.5 % | mp 8 EUR/100 kg | -
    2 "K1CA, US" T = 0 % | - | - | notes 1 | order 09.4450/CA | dump -
      c8 = 0 % | - | -
    2 "S1ZA" T = 3.2 % | - | - | notes - | order - | dump -
      c8 = 3.2 % | - | -
    3 "S" T = 3.2 % | - | - | notes - | order - | dump FO, CN
      c8 = 3.2 % | - | -
    3 "K" T = 0 % | - | - | notes - | order 09.7701/*L | dump FO, CN
      c8 = 0 % | - | -
    3 "K" T = 0 % | - | - | notes - | order - | dump FO, CN
      c8 = 0 % | - | -
group 5 SPG
  regime: VP - AU notes -
  aiem: 15 note 1
  dump: CN
    0 "SPG" T = 9 % + 24.2 EUR/100 kg | - | MP 18.9 % | notes 1 | order - | dump CN
      c8 = 9 % + 24.2 EUR/100 kg | - | MP 18.9 %
    1 "AR, BR, IN" 1 = 6.5 % | - | - | notes - | order - | dump -
      c8 = 6.5 % | - | -
    2 "P1CN" 1 = 2.1 % | - | - | notes - | order - | dump CN
      c8 = 2.1 % | - | -
group 6 SPG-Pmd
  regime: VP - AU notes -
  aiem: 15 note 1
  dump: 
    0 "SPG-Pmd" - = - | - | - | notes - | order - | dump -
      c8 = - | - | -
    1 "BD, ET, KH" 2 = 0 % | - | - | notes - | order - | dump -
      c8 = 0 % | - | -
)");
}

// A raw record: notes up to a number of 2000 or more, one blank kept where
// a note stood between two words, a unit without an AN line, a levy whose
// EX line gives its code in digits, an order FILE-M lacks, field 1's first
// letter upper-cased after the conversion to ANSI. The code has no
// description line, which the description read would say in a box.
TEST_F(DutyView, ARawRecordWithWhatTheBuilderRefuses) {
  tariff::TCustomDesc::SetShowErrors(false);
  const std::string text = View("duty-cases", "0101300060", false, ',');
  tariff::TCustomDesc::SetShowErrors(true);
  const std::string groups13 = R"(  regime: L - L x notes 3
  dump: 
)";
  EXPECT_EQ(text, std::string(R"(code: 0101.30.00.60
field1: Ácido
unit: NU
iva: 21(2000)(4)% notes 31
excise: Sí x notes 20
export:  notes -
franchise: 0 0 0
dump: 
group 0 CEE
  regime: L(2025)(3) notes 1
  dump: 
    0 "CEE" - = - | - | - | notes - | order - | dump -
group 1 EFTA
)") + groups13 + R"(    0 "EFTA" - = - | - | - | notes - | order - | dump -
group 2 MEDITERRANEOS
)" + groups13 + R"(    0 "MEDITERRANEOS" - = - | - | - | notes - | order - | dump -
group 3 ACP
)" + groups13 + R"(    0 "ACP" - = - | - | - | notes - | order - | dump -
group 4 TER
  regime: L notes -
  dump: 
    0 "TER" T = 5 % + 7  | - | - | notes 1,2 | order 09.9999/- | dump -
    1 "CN, US" T = AD Q + AD S/Z | - | - | notes - | order - | dump -
group 5 SPG
  regime: L notes -
  dump: 
    0 "SPG" T = 5 % + 7  | - | - | notes 1,2 | order 09.9999/- | dump -
group 6 SPG-Pmd
  regime: L notes -
  dump: 
    0 "SPG-Pmd" - = - | - | - | notes - | order - | dump -
)");
}

}  // namespace
}  // namespace velor::dutyview
