// The page scripts the Qt WebEngine adapter runs. Every host text in them is
// a JSON string literal from JsonStringLiteral. They run in the adapter's
// isolated script world unless said otherwise.
#pragma once

#include <string>
#include <string_view>

#include "engine.h"

namespace webpane {

// Writes `html` into the current document with open/write/close; gives "ok".
std::string WriteDocumentScript(std::string_view html);

// The body's inner HTML, or null without a document or body.
std::string BodyHtmlScript();

// One find step over the body's text (the text nodes in document order, as
// one string); gives a find result in JSON (bridge.h) or null without a
// body. A match is selected and scrolled into view.
std::string FindStepScript(const FindRequest& request);

// Scrolls the window to x 0 and the summed offset tops of the
// document.anchors entry named `name`; quietly nothing when there is none.
std::string ScrollToAnchorScript(std::string_view name);

// Injected at document creation in every frame of the isolated world, after
// the web channel's client script: holds back every POST form submission,
// reports it over the bridge object "bridge" (post), and sends or drops it
// when the bridge's "release" signal names it.
std::string FormReportScript();

// Injected into the page's own world at document creation: a page script's
// form.submit() goes through the same holding back (it fires a
// "velor-submit" event that the isolated-world script handles).
std::string SubmitShimScript();

}  // namespace webpane
