// The object root of navi32's classes: every class of the program derives
// from TObject and answers its own class name (the names the program's
// messages quote), persistent classes from TPersistent, and components from
// TComponent, which frees the components it owns when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velor::foundation {

// Gives a class its name as the program spells it ("TString", "TDBPais").
// Put it in the public part of every class that has a name of its own.
#define VELOR_CLASS(Name)                           \
  static constexpr const char kClassName[] = #Name; \
  const char* ClassName() const override {          \
    return kClassName;                              \
  }

class TObject {
 public:
  static constexpr const char kClassName[] = "TObject";

  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  virtual const char* ClassName() const { return kClassName; }

  // The text the object gives to formatted output (%s) and to
  // TString::Concat. Returns false when the class has no text (the caller
  // then reports or shows the class name); true with `text` nil for a nil
  // (empty) text. The pointer stays valid until the object changes.
  virtual bool GetObjectText(const char*& text, std::uint32_t& length) const;
};

// Objects that can copy themselves from another of a compatible class.
class TPersistent : public TObject {
 public:
  VELOR_CLASS(TPersistent)

  // Copies `source` into this object. The default asks the source to assign
  // itself to this one (AssignTo); a class that knows its sources overrides
  // this and falls back to TPersistent::Assign for any other.
  virtual void Assign(const TPersistent& source);

 protected:
  // Copies this object into `dest`; the default raises EConvertError
  // ("cannot assign") naming both classes.
  virtual void AssignTo(TPersistent& dest) const;
};

// A node of the ownership tree: an owner frees the components it owns when
// it is freed, last first; a component freed earlier leaves its owner's list.
class TComponent : public TPersistent {
 public:
  VELOR_CLASS(TComponent)

  enum class Operation { Insert, Remove };

  // `owner` may be nil (a component nobody frees for you).
  explicit TComponent(TComponent* owner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // requires: 0 <= index < ComponentCount().
  TComponent* Component(int index) const { return components_[index]; }

  // Frees every owned component, last first.
  void DestroyComponents();

  std::string Name;

 protected:
  // Told when `component` joins or leaves this owner; the default passes the
  // news on to every owned component.
  virtual void Notification(TComponent* component, Operation operation);

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;  // owned, in the order they joined
};

// The application's root owner: process-wide components (the database
// session, the options object) hang from it and are freed, last first, when
// the program ends its run (ApplicationRoot().DestroyComponents()) or, for
// whatever is left, at process exit. A component freed at exit must not rely
// on other function-level statics, which may be gone by then.
TComponent& ApplicationRoot();

// A class reference: the class name and a factory, for the places where the
// program holds "a class of X" and creates instances of it later.
template <class Base, class... Args>
struct TClassRef {
  const char* name = nullptr;
  Base* (*create)(Args...) = nullptr;

  explicit operator bool() const { return create != nullptr; }
  // requires: the reference is set. The caller owns the new object.
  Base* Create(Args... args) const { return create(args...); }
};

// The class reference of T, created as a Base from Args.
template <class T, class Base = T, class... Args>
constexpr TClassRef<Base, Args...> ClassRefOf() {
  return {T::kClassName, [](Args... args) -> Base* { return new T(args...); }};
}

}  // namespace velor::foundation
