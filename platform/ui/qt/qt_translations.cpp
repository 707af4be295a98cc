/*
 * Loads Qt's own message catalogue and installs it, returning a translator only when both succeed.
 */
#include "ui/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace velor::ui::qt {

QString QtTranslationsFolder() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

std::unique_ptr<QTranslator> InstallQtTranslations(const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  // An empty folder is refused before load could search relative to the current directory.
  if (folder.isEmpty() || !translator->load(QLatin1String(kQtCatalogue), folder)) return nullptr;
  if (!QCoreApplication::installTranslator(translator.get())) return nullptr;
  return translator;
}

}  // namespace velor::ui::qt
