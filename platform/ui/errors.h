// Exceptions raised by the GUI layer. Each is a plain std::runtime_error whose
// what() is the Windows-1252 text the system shows; the foundation layer turns
// them into its own exception classes where the program expects those.
#pragma once

#include <stdexcept>
#include <string>

namespace velor::ui {

// A text that does not convert (a colour name or number); the foundation
// translates it into its EConvertError.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The printer could not start, continue or end a document.
class PrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace velor::ui
