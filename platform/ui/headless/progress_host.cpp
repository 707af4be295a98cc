/*
 * Stores what the owner of a progress host last set, for tests to read back, and turns a simulated
 * close into a call of the owner's callback.
 */
#include "ui/headless/progress_host.h"

#include "ui/headless/headless.h"

namespace velor::ui::headless {

HeadlessProgress::HeadlessProgress(Headless& owner) : owner_(owner) {}
HeadlessProgress::~HeadlessProgress() {
  // owner_ is a reference, so the Headless must still be alive here.
  owner_.Forget(this);
}

void HeadlessProgress::SetCaption(std::string_view caption, bool caption_bar) {
  caption_ = std::string(caption);
  caption_bar_ = caption_bar;
}

bool HeadlessProgress::SetIcon(std::string_view name, bool system) {
  // Cleared first, so a name that fails to load leaves no icon instead of the former one; an empty
  // name just removes it and succeeds.
  icon_name_.clear();
  icon_size_ = {};
  if (name.empty()) return true;
  Size size;
  if (!owner_.LoadIcon(name, system, size)) return false;
  icon_name_ = std::string(name);
  icon_size_ = size;
  return true;
}

void HeadlessProgress::SetLine(int line, const Rect& box, std::string_view text,
                               TextAlignment align, bool visible, bool accel) {
  // at() throws std::out_of_range for a line outside 0 to 3.
  LineState& l = lines_.at(line);
  l.box = box;
  l.text = std::string(text);
  l.align = align;
  l.visible = visible;
  l.accel = accel;
}

void HeadlessProgress::SetBar(BarKind kind, const Rect& box, int min, int max, int position) {
  bar_ = {kind, box, min, max, position};
}

void HeadlessProgress::SetCancelButton(bool present, const Rect& box, std::string_view caption) {
  cancel_ = {present, box, std::string(caption)};
}

void HeadlessProgress::Centre(bool) {
  ++centrings_;
}

void HeadlessProgress::RequestClose() {
  if (on_close_request) on_close_request();
}

}  // namespace velor::ui::headless
