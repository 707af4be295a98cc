// The exception family of navi32. Every failure inside the program is an
// Exception carrying a Spanish message in Windows-1252; each unit raises its
// own class (ETStringError, EVtPrintf, ...). An exception held as an object
// (collected by a batch operation, say) can be copied and raised again with
// its own class through Clone and Raise.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "foundation/object.h"
#include "foundation/vtarg.h"

namespace velor::foundation {

// Declares ClassName, Clone and Raise for an exception class; put it in the
// public part of every class derived from Exception.
#define VELOR_EXCEPTION(Name)                                              \
  VELOR_CLASS(Name)                                                        \
  std::unique_ptr<::velor::foundation::Exception> Clone() const override { \
    return std::make_unique<Name>(*this);                                  \
  }                                                                        \
  [[noreturn]] void Raise() const override {                               \
    throw Name(*this);                                                     \
  }

class Exception : public TObject, public std::exception {
 public:
  static constexpr const char kClassName[] = "Exception";
  const char* ClassName() const override { return kClassName; }

  explicit Exception(std::string message) : message_(std::move(message)) {}

  // The message made by formatting `format` with `args` (vtprintf).
  static Exception CreateFmt(const char* format, VtArgs args);

  // The message, Windows-1252.
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }

  virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }
  [[noreturn]] virtual void Raise() const { throw Exception(*this); }

 private:
  std::string message_;
};

// A conversion that failed (a text that is no number, an assignment between
// incompatible classes).
class EConvertError : public Exception {
 public:
  VELOR_EXCEPTION(EConvertError)
  using Exception::Exception;
};

// The silent exception: it ends an operation without a message to the user.
class EAbort : public Exception {
 public:
  VELOR_EXCEPTION(EAbort)
  EAbort();
  using Exception::Exception;
};

// A failure that carries a string-table number; the message is that entry,
// formatted with `args` when it is a format.
class ENumberedError : public Exception {
 public:
  VELOR_EXCEPTION(ENumberedError)
  explicit ENumberedError(int number, VtArgs args = {});

  int Number() const { return number_; }

 private:
  int number_;
};

// Raised by TString (5016, 5017, 5018).
class ETStringError : public ENumberedError {
 public:
  VELOR_EXCEPTION(ETStringError)
  using ENumberedError::ENumberedError;
};

// Raised by the HTML builder (5066).
class ETHtmlError : public ETStringError {
 public:
  VELOR_EXCEPTION(ETHtmlError)
  using ETStringError::ETStringError;
};

// Raised by vtprintf for a missing or mismatched argument: the message is
// "vtprintf( '<format>' ):  <reason>".
class EVtPrintf : public Exception {
 public:
  VELOR_EXCEPTION(EVtPrintf)
  // `reasonId` is the string-table entry of the reason (5048..5054);
  // `detail`, when not empty, follows it after a blank.
  EVtPrintf(const char* format, int reasonId, const std::string& detail = {});

  int Number() const { return number_; }

 private:
  int number_;
};

// The text of the platform's cannot-assign failure.
std::string AssignErrorMessage(const char* sourceClass, const char* destClass);

}  // namespace velor::foundation
