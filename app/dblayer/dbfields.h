// The field layer of the record classes. A table definition would describe a
// record's fields and the user's rights on the table; no table of this system
// has one, so every field lookup raises EDBTError 5106 "No se ha asignado
// tabla al registro", the rights check grants, and only the integer field
// class exists.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/object.h"
#include "foundation/xlist.h"

namespace velor::dblayer {

// Raised by the field layer (5106, 5108).
class EDBTError : public foundation::Exception {
 public:
  VELOR_EXCEPTION(EDBTError)
  using Exception::Exception;
};

// The operations a table definition grants or refuses.
enum class TDBRight { Insert, Update, Delete };

// A table definition: here only its rights hook, which grants everything.
class TDBTableDef : public foundation::TObject {
 public:
  VELOR_CLASS(TDBTableDef)
  virtual bool Grants(TDBRight) const { return true; }
};

// An integer field; its object text is its value.
class TDBField : public foundation::TObject {
 public:
  VELOR_CLASS(TDBField)
  std::int32_t Value = 0;
  bool GetObjectText(const char*& text, std::uint32_t& length) const override;

 private:
  mutable std::string text_;
};

// A field set (owns its fields).
class TDBFields : public foundation::XFreeList {
 public:
  VELOR_CLASS(TDBFields)
};

// The lookup every field access ends in: raises EDBTError 5106.
[[noreturn]] void NoTableAssigned();

}  // namespace velor::dblayer
