// The duties window's seven origin tabs as a model: each page's tag is its
// origin group (0 CEE .. 6 SPG-Pmd), each can be hidden, one is current.
// Changing a tab's visibility never moves the current page: the window
// selects explicitly, so a hidden current page stays current until then.
#pragma once

#include <array>

namespace velor::navi {

class OriginTabs {
 public:
  static constexpr int kCount = 7;
  // The tab captions, by group.
  static constexpr const char* kCaptions[kCount] = {"CEE", "AC. PREF", "MEDIT", "ACP",
                                                    "TER", "SPG", "SPG-Pmd"};
  // The keys of the user section "ORIGENES" that switch each tab.
  static constexpr const char* kSettingKeys[kCount] = {"CEE", "EFTA", "MEDIT", "LOME",
                                                       "TER", "SPG", "SPGPMD"};
  using Flags = std::array<bool, kCount>;

  // All tabs visible, page 0 current.
  OriginTabs();

  static int Tag(int page) { return page; }
  bool Visible(int page) const { return page >= 0 && page < kCount && visible_[page]; }
  // requires: 0 <= page < kCount.
  void SetVisible(int page, bool on) { visible_[page] = on; }
  bool AnyHidden() const;
  // The current page (its tag is the origin group).
  int Current() const { return current_; }
  // Makes a visible page current; false (nothing changes) for a hidden or
  // unknown page.
  bool Select(int page);
  // The first visible page, -1 when none is.
  int FirstVisible() const;
  // The visible page before (direction -1) or after (+1) the current one,
  // wrapping from the first to the last and back; the current page when it
  // is the only visible one, -1 when none is.
  int Step(int direction) const;

  // Visibility from the seven switches; when none is on, every tab shows.
  void Load(const Flags& switches);
  // The page the first show selects: TER when visible, else the first
  // visible one.
  int FirstShowPage() const;
  // A country's tabs: tab 0 exactly when `cee_visible`, tab i (1..6) exactly
  // when the country has group i; none left, all of them. The current page
  // stays when still visible, else the first visible one is selected.
  void ShowCountryGroups(bool cee_visible, const Flags& has_group);

 private:
  Flags visible_;
  int current_ = 0;
};

}  // namespace velor::navi
