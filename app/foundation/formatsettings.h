// Regional number settings of the process: the decimal and thousands
// separators that formatted output and the number routines use. One setting
// for the whole process, taken from the process locale on first use, set by
// the GUI layer at start-up from the user's locale and by tests explicitly.
#pragma once

namespace velor::foundation {

// The decimal separator, one Windows-1252 byte ('.' or ',' in practice).
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The thousands separator; 0 when the locale has none.
char ThousandSeparator();
void SetThousandSeparator(char separator);

// Sets both separators again from the process locale (LC_NUMERIC).
void ResetSeparatorsFromLocale();

}  // namespace velor::foundation

namespace velor::foundation {

// Sets both separators from the GUI layer's locale (the user's regional
// settings); the program calls it once at start-up.
void SetSeparatorsFromPlatform();

}  // namespace velor::foundation
