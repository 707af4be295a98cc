/*
 * Checks how components own one another, how a class is created through a reference, and how
 * exceptions keep their class when cloned and raised. TPart writes its name to g_freed from its
 * destructor, so the tests that check the order of destruction clear that shared list first and
 * compare it at the end. Parts are made with plain new and are freed by their owner or by an
 * explicit delete, while exception clones are held in unique_ptr.
 */
#include "foundation/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/tstring.h"

namespace velor::foundation {
namespace {

std::vector<std::string> g_freed;

class TPart : public TComponent {
 public:
  VELOR_CLASS(TPart)
  TPart(TComponent* owner, std::string name) : TComponent(owner) { Name = std::move(name); }
  ~TPart() override { g_freed.push_back(Name); }
};

// A component's own destructor body runs before it frees its children.
TEST(TComponent, OwnerFreesItsComponentsLastFirst) {
  g_freed.clear();
  {
    TComponent root(nullptr);
    new TPart(&root, "uno");
    auto* dos = new TPart(&root, "dos");
    new TPart(dos, "dos.hijo");
    new TPart(&root, "tres");
    // Four parts are made but three count here, because dos.hijo is owned by dos and not by root.
    EXPECT_EQ(root.ComponentCount(), 3);
    EXPECT_EQ(dos->Owner(), &root);
  }
  EXPECT_EQ(g_freed, (std::vector<std::string>{"tres", "dos", "dos.hijo", "uno"}));
}

TEST(TComponent, FreedComponentLeavesItsOwner) {
  g_freed.clear();
  TComponent root(nullptr);
  auto* a = new TPart(&root, "a");
  new TPart(&root, "b");
  delete a;
  EXPECT_EQ(root.ComponentCount(), 1);
  EXPECT_EQ(root.Component(0)->Name, "b");
  root.DestroyComponents();
  EXPECT_EQ(root.ComponentCount(), 0);
  // The name a appears once: its delete took it out of root, so DestroyComponents did not free it
  // a second time.
  EXPECT_EQ(g_freed, (std::vector<std::string>{"a", "b"}));
}

TEST(TComponent, ApplicationRootIsOneObject) {
  EXPECT_EQ(&ApplicationRoot(), &ApplicationRoot());
  auto* part = new TPart(&ApplicationRoot(), "global");
  EXPECT_EQ(part->Owner(), &ApplicationRoot());
  // The application root outlives this test, so the part is deleted here to bring the count back
  // to 0.
  delete part;
  EXPECT_EQ(ApplicationRoot().ComponentCount(), 0);
}

TEST(ClassRef, NameAndFactory) {
  auto ref = ClassRefOf<TPart, TComponent, TComponent*, std::string>();
  EXPECT_STREQ(ref.name, "TPart");
  TComponent root(nullptr);
  TComponent* made = ref.Create(&root, "hecho");
  EXPECT_STREQ(made->ClassName(), "TPart");
  EXPECT_EQ(made->Name, "hecho");
  EXPECT_EQ(root.ComponentCount(), 1);

  auto plain = ClassRefOf<TString>();
  std::unique_ptr<TString> s(plain.Create());
  EXPECT_EQ(s->Length(), 0u);
  EXPECT_FALSE(TClassRef<TObject>{});
}

TEST(Exception, CloneAndRaiseKeepTheClass) {
  std::vector<std::unique_ptr<Exception>> collected;
  try {
    throw ETStringError(5016);
  } catch (const Exception& e) {
    // e dies with the handler, so a clone is what can be kept and raised later.
    collected.push_back(e.Clone());
  }
  collected.push_back(EConvertError("malo").Clone());
  EXPECT_STREQ(collected[0]->ClassName(), "ETStringError");
  EXPECT_EQ(collected[0]->Message(), "TString: Nulo o fuera de rango");
  // The call goes through a base pointer, yet the derived class arrives; a plain throw of
  // *collected[0] would slice it to Exception.
  EXPECT_THROW(collected[0]->Raise(), ETStringError);
  EXPECT_THROW(collected[1]->Raise(), EConvertError);
  try {
    collected[1]->Raise();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "malo");
  }
}

TEST(Exception, FamilyNamesAndMessages) {
  EXPECT_STREQ(EAbort().ClassName(), "EAbort");
  EXPECT_STREQ(ETHtmlError(5066, {7}).ClassName(), "ETHtmlError");
  EXPECT_EQ(ETHtmlError(5066, {7}).Message(), "Header <H7> incorrecto");
  EXPECT_EQ(Exception::CreateFmt("%d-%s", {1, "a"}).Message(), "1-a");
}

TEST(TPersistent, DefaultAssignRaises) {
  TPersistent a, b;
  try {
    a.Assign(b);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "No se puede asignar un TPersistent a un TPersistent");
  }
}

}  // namespace
}  // namespace velor::foundation
