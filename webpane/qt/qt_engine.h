// The Qt WebEngine adapter: one QWebEngineView in the host's widget, with
// the library's scripts, the bridge and the key filter. It stays thin: it
// turns engine signals into EngineEvents and operations into page scripts.
//
// Everything that runs after an event has been handed to THtml (which may
// destroy the adapter while it returns) lives in objects the adapter deletes
// later, never in the adapter itself.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "engine.h"

class QPrinter;
class QWidget;
class QWebEngineProfile;

namespace webpane::qt {

// The one disk-backed profile of the process, shared by every page (made on
// first use, under the standard data and cache folders).
QWebEngineProfile* SharedProfile();

// Seams for the print and save dialogs: set up `printer` (false: do not
// print) and pick the file to save to (empty: do not save). Tests replace
// them; the defaults are Qt's print dialog (or the no-printer message) and a
// file dialog.
using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
using SaveDialog = std::function<QString(QWidget* parent)>;
void SetPrintDialog(PrintDialog dialog);
void SetSaveDialog(SaveDialog dialog);

// Why the engine cannot run in this process now (empty: it can): no Widgets
// application, another thread, or root with the engine's sandbox on.
QString CannotStart();

}  // namespace webpane::qt
