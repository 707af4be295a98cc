/*
 * Drives the model behind the confirmation dialog without a window. ComponentTree supplies a run
 * state with linked components, the model turns it into lines, and the tests toggle lines, read
 * the details text, or accept and refuse. The selection itself lives in the component flags, so
 * what the model shows must agree with what the deps functions report. The order in the tests is
 * fixed: tree, any preset selection or log capture, then the model.
 */
#include "ui/confirm_model.h"

#include <gtest/gtest.h>

#include "codepage/codepage.h"
#include "component_tree.h"
#include "deps.h"
#include "ui/details.h"
#include "window_host.h"

namespace velor::updater::testing {
namespace {

using gui::XConfirmModel;

// The lines as "text@depth" with "+" ticked and "~" grey.
std::string Shape(const XConfirmModel& m) {
  std::string out;
  for (const gui::ConfirmLine& l : m.Lines()) {
    if (!out.empty()) out += " ";
    out += l.text + "@" + std::to_string(l.depth) + (l.ticked ? "+" : "") + (l.grey ? "~" : "");
    // The parent is an index into the same lines, negative at the top level; its text shows under
    // which line an entry hangs.
    if (l.parent >= 0) out += "<" + m.Lines()[l.parent].text;
  }
  return out;
}

// Depth counts shown lines, not tree levels: with 2/1 unavailable, 2/2 sits two levels down in the
// tree but appears at depth 1 under C2.0.
TEST(ConfirmModelTest, OnlyAvailableComponentsUnderTheirNearestAvailableAncestor) {
  struct Case {
    const char* shows;
    const char* deps;
    std::vector<Offered> offered;
    const char* lines;
  } cases[] = {
      {"an unavailable parent and grandparent: the child at the top", "{1|0{1|1{1|2}}{1|3}}",
       {{1, 0, false}, {1, 1, false}, {1, 2}, {1, 3}}, "C1.2@0 C1.3@0"},
      {"an unavailable middle node: under the grandparent", "{2|0{2|1{2|2}}}",
       {{2, 0}, {2, 1, false}, {2, 2}}, "C2.0@0 C2.2@1<C2.0"},
      {"a node without a component is not available", "{3|0{3|1}}", {{3, 1}}, "C3.1@0"},
      {"siblings keep their order", "{4|0{4|1}{4|2}}{5|0}", {{4, 0}, {4, 1}, {4, 2}, {5, 0}},
       "C4.0@0 C4.1@1<C4.0 C4.2@1<C4.0 C5.0@0"},
  };
  for (Case& c : cases) {
    ComponentTree tree(c.deps, c.offered);
    XConfirmModel m(&tree.state);
    EXPECT_EQ(c.lines, Shape(m)) << c.shows;
    EXPECT_EQ(m.Lines().empty() ? -1 : 0, m.Current()) << c.shows << ": the first line selected";
  }
}

// ComponentTree offers 10, 1, 100 dated 5, 3, 2026: version parts are joined without padding,
// while day and month get two digits, day first.
TEST(ConfirmModelTest, VersionAndDateCells) {
  ComponentTree tree("{1|0}", {{1, 0}});
  XConfirmModel m(&tree.state);
  ASSERT_EQ(1u, m.Lines().size());
  EXPECT_EQ("10.1.100", m.Lines()[0].version);
  EXPECT_EQ("05-03-2026", m.Lines()[0].date);
}

TEST(ConfirmModelTest, TicksFollowTheSelectionRules) {
  // navi32's own tree: both lines ticked after the pre-selection.
  ComponentTree tree("{1|0|X{1|1}}", {{1, 0}, {1, 1}});
  // Selected before the model exists, so the model must pick up ticks it did not make itself.
  deps_auto_select(tree.state.dependencies);
  XConfirmModel m(&tree.state);
  EXPECT_EQ("C1.0@0+ C1.1@1+~<C1.0", Shape(m)) << "the child is grey while its parent is ticked";
  m.Toggle(1);
  EXPECT_EQ("C1.0@0+ C1.1@1+~<C1.0", Shape(m)) << "a grey line snaps back";
  // Only the parent's selection is removed. The child keeps its own, and turns from grey to free
  // because no selected ancestor holds it any more.
  m.Toggle(0);
  EXPECT_EQ("C1.0@0 C1.1@1+<C1.0", Shape(m)) << "unticking the parent leaves the child black";
  m.Toggle(1);
  EXPECT_EQ("C1.0@0 C1.1@1<C1.0", Shape(m));
  m.Toggle(1);
  EXPECT_EQ("C1.0@0 C1.1@1+<C1.0", Shape(m)) << "the child alone";
  // The ticks must mirror XCOMP_SELECTED after the whole series of toggles, since the flags are
  // what the rest of the run reads.
  for (const gui::ConfirmLine& l : m.Lines())
    EXPECT_EQ(l.ticked, deps_has_flags(l.node, XCOMP_SELECTED));
}

// A D component cannot be chosen alone, so its line is grey even while the parent is unticked,
// unlike the plain child in the test above.
TEST(ConfirmModelTest, ADLineFollowsItsParentOnly) {
  ComponentTree tree("{1|0{1|1|D}}", {{1, 0}, {1, 1}});
  XConfirmModel m(&tree.state);
  EXPECT_EQ("C1.0@0 C1.1@1~<C1.0", Shape(m));
  m.CheckChanged(1, true);
  EXPECT_EQ("C1.0@0 C1.1@1~<C1.0", Shape(m)) << "cannot be ticked by itself";
  m.CheckChanged(0, true);
  EXPECT_EQ("C1.0@0+ C1.1@1+~<C1.0", Shape(m)) << "comes along with its parent";
}

TEST(ConfirmModelTest, DetailsText) {
  // The state's texts are Windows-1252, so the UTF-8 literals are converted before comparing. The
  // result is copied into a string because the converted temporary ends with this statement.
  const std::string head = std::string(codepage::Ansi(
      "Componente: Aranceles\r\nVersión actual: 1.2.3\r\nVersión disponible: 10.1.100\r\n"
      "Fecha: 05-03-2026\r\n\r\n").view());
  // The node's letter picks the closing part. A text from the tree replaces the standard sentence
  // for D and for X, but a node without letters shows the general warning whatever its text.
  struct Case {
    const char* shows;
    const char* deps;
    std::string tail;
  } cases[] = {
      {"D without text: the security sentence, its typo kept", "{1|0|D}",
       std::string(codepage::Ansi(
           "Aunque existe una versión más actualizada del componente \"Aranceles\", su "
           "instalación no es compatible con el modo de ejecución se seguridad actual.\r\n\r\n"
           "La actualización deberá realizarse por un administrador con permisos específicos "
           "siguiendo las instrucciones del departamento de soporte de velor, S.A.").view())},
      {"D with text: the text", "{1|0|D|Llame a soporte}", "Llame a soporte"},
      {"X without text: the closing sentence", "{1|0|X}",
       std::string(codepage::Ansi(
           "En la instalación de este componente la aplicación \"Aranceles\" se cerrará.\r\n\r\n"
           "Antes de continuar, asegúrese que ningún usuario más tenga la aplicación "
           "abierta.").view())},
      {"X with a backslash-n in its text: a line break", "{1|0|X|Cierre\\nnavi32}",
       "Cierre\r\nnavi32"},
      {"the plain case", "{1|0}",
       std::string(codepage::Ansi("Antes de continuar, asegúrese que ningún usuario más tenga "
                                  "la aplicación abierta.").view())},
      {"a text on a plain node is not shown", "{1|0||Nota}",
       std::string(codepage::Ansi("Antes de continuar, asegúrese que ningún usuario más tenga "
                                  "la aplicación abierta.").view())},
  };
  for (Case& c : cases) {
    ComponentTree tree(c.deps, {{1, 0, true, "Aranceles"}});
    XConfirmModel m(&tree.state);
    EXPECT_EQ(head + c.tail, m.Details()) << c.shows;
  }
}

// CR, LF, CR LF and the two characters backslash and n each give one CR LF, and a CR directly
// before backslash-n joins it into a single break. Of two backslashes before n the first stays as
// text; a backslash at the end stays too.
TEST(ConfirmModelTest, LineBreaksBecomeCrLfOnce) {
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"a\nb", "a\r\nb"},     {"a\r\nb", "a\r\nb"},   {"a\rb", "a\r\nb"},
      {"a\\nb", "a\r\nb"},    {"a\r\\nb", "a\r\nb"},  {"a\\\\nb", "a\\\r\nb"},
      {"end\\", "end\\"},     {"\\n\\n", "\r\n\r\n"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, gui::DetailsLineBreaks(c.text)) << c.text;
}

TEST(ConfirmModelTest, ButtonsLogAndCancel) {
  struct Case {
    const char* shows;
    bool tick;
    bool accept;
    bool ok;
    std::vector<std::string> log;
  } cases[] = {
      {"Aceptar with a tick", true, true, true,
       {"El usuario quiere proceder con la actualizacion de \"C1.0\"."}},
      {"Aceptar with nothing ticked", false, true, false,
       {"El usuario no ha seleccionado ninguna actualizacion.", "El usuario ha cancelado."}},
      {"Cancelar (also Esc and Close)", true, false, false, {"El usuario ha cancelado."}},
  };
  for (Case& c : cases) {
    ComponentTree tree("{1|0}", {{1, 0}});
    // Attached before the model acts, so that the lines written by Accept and Refuse are caught.
    LogCapture log(&tree.state);
    XConfirmModel m(&tree.state);
    // Nothing is preselected here, so one toggle ticks the line.
    if (c.tick) m.Toggle(0);
    bool ok = false;
    if (c.accept)
      ok = m.Accept();
    else
      m.Refuse();
    EXPECT_EQ(c.ok, ok) << c.shows;
    // Accepting with nothing ticked counts as a cancel: Accept returns false and the run is
    // flagged, just as after Refuse.
    EXPECT_EQ(!c.ok, tree.state.Has(XUPD_CANCELLED)) << c.shows;
    EXPECT_EQ(c.log, log.Lines()) << c.shows;
  }
}

}  // namespace
}  // namespace velor::updater::testing
