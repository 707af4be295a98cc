// Qt's own texts in the program's language. The standard dialogs that Qt
// draws itself (the save dialog, the printer dialog, the font dialog), the
// questions they ask and the context menus of the edits read in Spanish like
// the rest of the program. Qt's catalogue comes from the system (Debian:
// qt6-translations-l10n); without it those texts stay in English and
// nothing else changes.
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

namespace velor::ui::qt {

// The catalogue the program speaks: Qt's base module in Spanish.
inline constexpr const char* kQtCatalogue = "qtbase_es";

// Qt's own folder of translations (QLibraryInfo::TranslationsPath).
QString QtTranslationsFolder();

// Loads kQtCatalogue from `folder` and installs it in the application; the
// translator stays installed as long as the result lives. nullptr (nothing
// installed) when the file is missing or is not a catalogue.
// requires: a QCoreApplication exists.
std::unique_ptr<QTranslator> InstallQtTranslations(const QString& folder);

}  // namespace velor::ui::qt
