// The form pre-pass: before a page goes to the viewer, every visible form
// control (a text input, a selection list, a submit button) is replaced by a
// placeholder image "velorctl:<n>" that the viewer sizes and lays a real
// widget over; hidden inputs leave the page and stay as fields. The result
// lists the forms and their controls in document order. Texts are
// Windows-1252 bytes; attribute values have their entities decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velor::navi {

inline constexpr std::string_view kControlScheme = "velorctl:";

struct FormControl {
  enum class Kind { Hidden, Text, Select, Submit };
  Kind kind = Kind::Text;
  int form = -1;           // index into FormScan::forms; -1 outside every form
  std::string name;        // "" for an unnamed control
  std::string value;       // initial value (text, hidden, button caption)
  int max_length = 0;      // text: MaxLength, 0 when none
  int size = 0;            // text: Size in characters, 0 when none
  struct Option {
    std::string value;     // the option's value (its text when it has none)
    std::string text;      // shown text, blanks trimmed, tags left out
  };
  std::vector<Option> options;  // select
  int selected = 0;             // select: the option chosen at first
  int placeholder = -1;         // number of its placeholder; -1 for hidden
};

struct HtmlForm {
  std::string method;
  std::string action;
};

struct FormScan {
  std::string html;                   // the page with placeholders
  std::vector<HtmlForm> forms;
  std::vector<FormControl> controls;  // every control, in document order
};

// Scans `html`. Never fails: a tag left open at the end of the text ends
// there, and a control outside a form is kept but submits nothing.
FormScan ScanForms(std::string_view html);

// The field list a form posts, in document order: "name=value" for each
// named hidden, text and select control of form `form` and for the pressed
// submit button when it has a name (values from `values`, one per control
// of `scan.controls`). `submit` is the index of that button in
// scan.controls, or -1 (Enter in a text field).
std::vector<std::string> FormFields(const FormScan& scan, int form,
                                    const std::vector<std::string>& values, int submit);

// The initial value of each control: the option value of a select's chosen
// option, the value of the others.
std::vector<std::string> InitialValues(const FormScan& scan);

}  // namespace velor::navi
