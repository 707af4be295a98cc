// Qt's own texts in Spanish: the catalogue is installed where it is found,
// and where it is missing or damaged the layer starts all the same with
// Qt's English texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/platform.h"
#include "ui/qt/qt_platform.h"
#include "ui/qt/qt_translations.h"
#include "ui/qt/tests/qt_test_app.h"

namespace velor::ui::qt {
namespace {

// The tests write their copied and damaged files through this same helper, so those files bear the
// name the system catalogue has, and only folder and content differ between the cases.
QString Catalogue(const QString& folder) {
  return QDir(folder).filePath(QLatin1String(kQtCatalogue) + QStringLiteral(".qm"));
}

// A standard button of Qt's dialogs as the installed translators give it.
std::string CancelText() {
  // translate() hands back its source text when no installed translator knows it, so "Cancel"
  // means that no catalogue is in force and "Cancelar" that the Spanish one is.
  return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString();
}

// Brings up the QApplication but no QtPlatform, unlike QtPlatformTest: the first test needs Qt's
// texts untranslated at the start, and the second builds a platform on a folder of its own
// choosing.
class QtTranslations : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::App(); }
  QTemporaryDir dir_;
};

TEST_F(QtTranslations, TheCatalogueIsInstalledWhereItIsFoundAndOnlyThere) {
  const QString system = Catalogue(QtTranslationsFolder());
  if (!QFile::exists(system))
    GTEST_SKIP() << "Qt's Spanish catalogue is not installed (Debian package qt6-translations-l10n)";
  ASSERT_TRUE(dir_.isValid());
  const QString copied = dir_.filePath("copied");
  const QString damaged = dir_.filePath("damaged");
  const QString empty = dir_.filePath("empty");
  for (const QString& f : {copied, damaged, empty}) ASSERT_TRUE(QDir().mkpath(f));
  ASSERT_TRUE(QFile::copy(system, Catalogue(copied)));
  {
    // The inner block closes the file, which flushes the text to disk before InstallQtTranslations
    // looks at it.
    QFile bad(Catalogue(damaged));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a catalogue");
  }
  struct Case {
    const char* name;
    QString folder;
    bool installed;
    const char* cancel;
  };
  const Case cases[] = {
      {"Qt's own folder", QtTranslationsFolder(), true, "Cancelar"},
      {"a folder holding the catalogue", copied, true, "Cancelar"},
      {"a damaged catalogue", damaged, false, "Cancel"},
      {"a folder without it", empty, false, "Cancel"},
      {"no folder", QString(), false, "Cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test at once, because a translator surviving from an earlier case would decide the
    // results of those after it.
    ASSERT_EQ(CancelText(), "Cancel") << "a translator left installed";
    {
      // The returned pointer owns the translator, and a QTranslator leaves the application when
      // destroyed, so the end of this block brings English back. Where nothing is installed the
      // pointer is null.
      std::unique_ptr<QTranslator> t = InstallQtTranslations(c.folder);
      EXPECT_EQ(t != nullptr, c.installed);
      EXPECT_EQ(CancelText(), c.cancel);
    }
    EXPECT_EQ(CancelText(), "Cancel") << "removed with its translator";
  }
}

TEST_F(QtTranslations, WithoutTheCatalogueTheLayerStartsInEnglish) {
  ASSERT_TRUE(dir_.isValid());
  // The temporary folder is still empty here, so the platform finds no catalogue in it.
  QtPlatform platform(dir_.path());
  EXPECT_FALSE(platform.QtTextsTranslated());
  EXPECT_EQ(&Platform(), &platform) << "the layer is installed all the same";
  EXPECT_EQ(CancelText(), "Cancel");
}

}  // namespace
}  // namespace velor::ui::qt
