/* libwebpane.so: shows web pages inside a widget of an outside Qt program.
 *
 * The host creates one THtml per widget, gives it HTML text or a URL, hears
 * of every navigation and of keys pressed in the page through one callback,
 * and can read the body's HTML back, find text, print, move through the
 * history and give the page the focus. Every function but HtmlDestroy
 * returns 0 on success and -1 on failure.
 *
 * Host's duties:
 *  - a Qt Widgets QApplication (the same Qt as this library's) on the thread
 *    that calls these functions, with its event loop running, and the
 *    attribute Qt::AA_ShareOpenGLContexts set before it is created;
 *  - the host window handle is a QWidget*; the page is a child of it and
 *    fills it (HtmlResize sets its size);
 *  - every THtml is destroyed before the library is unloaded (it is linked
 *    "nodelete": it stays mapped once loaded, and nothing starts at load);
 *  - running as root needs QTWEBENGINE_DISABLE_SANDBOX=1 in the host's own
 *    environment; the library never turns the sandbox off and refuses to
 *    start the engine as root with the sandbox on (it would abort the host).
 *
 * All texts are UTF-8; lengths count bytes; invalid bytes become U+FFFD.
 * The engine (Debian's Qt WebEngine) gets no security support: show
 * trusted content only.
 *
 * Callback messages (the integer argument is always 0):
 *  "N:<url>[?|&<urlencoded fields>]"  a navigation is about to start; 0
 *      cancels it, anything else lets it go. A form sent by POST adds its
 *      fields ("&" when the URL holds "?", else "?").
 *  "K:<virtual-key code>:<A><C><S>"    a key went down in the page (Windows
 *      key codes; A Alt, C Ctrl, S Shift); -1 offers it to the library's own
 *      keys (Ctrl+F find bar, Ctrl+P print, Ctrl+S save). The key always
 *      reaches the page.
 * Without a callback every message counts as answered -1.
 */
#ifndef WEBPANE_H
#define WEBPANE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Calling convention of the exports and the callback (the platform default). */
#define WEBPANE_API

typedef struct THtml THtml;

typedef int(WEBPANE_API* HtmlNotifyProc)(THtml* html, const char* message, int zero, void* user);

/* Creates the page inside `host_window` (a QWidget*): 0 and *html set, or -1
 * and nothing stored (null handle, no QApplication, another thread, or an
 * engine that cannot start). */
int WEBPANE_API HtmlCreate(THtml** html, void* host_window);
/* Destroys the page (null: nothing); 0. Safe inside a callback: no callback
 * follows, and the interrupted call returns -1. */
int WEBPANE_API HtmlDestroy(THtml* html);
/* Stores the callback and the user pointer; returns the user pointer. */
void* WEBPANE_API HtmlNotifier(THtml* html, HtmlNotifyProc proc, void* user);
/* Sets the page's size (negative values count as 0). */
int WEBPANE_API HtmlResize(THtml* html, int width, int height);
/* Navigates to a URL (null or empty: -1). The first URL is the home page. */
int WEBPANE_API HtmlSetUrl(THtml* html, const char* url);
/* Shows HTML text (written into a blank page; null or empty keeps a text
 * still pending from before). */
int WEBPANE_API HtmlSetText(THtml* html, const char* text);
/* Waits for the page, then copies the HTML of its body. *length is the
 * buffer's size in bytes and receives the size needed (terminating zero
 * included); 0 only when the whole text fits. A short buffer gets a cut,
 * zero-terminated text. Interrupted by the application's quit: -1. */
int WEBPANE_API HtmlGetText(THtml* html, char* buffer, int* length);
/* Finds the text (options: 2 whole word, 4 match case, 8 backwards); the same
 * text again goes to the next match, wrapping once. Empty or null text: the
 * find bar. -1 without a document. */
int WEBPANE_API HtmlFind(THtml* html, const char* text, int options);
/* Opens the print dialog. */
int WEBPANE_API HtmlPrint(THtml* html);
/* Focuses the page now, or once it has loaded. */
int WEBPANE_API HtmlSetFocus(THtml* html);
/* -1 back, 1 forward, 0 home; other values do nothing. */
int WEBPANE_API HtmlNavigate(THtml* html, int direction);

#ifdef __cplusplus
}
#endif

#endif
