// THtml through its exports over the fake engine: texts, document ready,
// reading the body, navigation reports, find, keys, commands and the object's
// lifetime across callbacks and waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "fake_engine.h"
#include "html.h"
#include "webpane.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using webpane::KeyDown;
using webpane::NavigationKind;
using webpane::test::FakeEngine;

namespace {
// The state that the next CreateEngine hands to its fake. Null makes creation fail. It is shared,
// so a test can still read the log and the destroyed flag after the engine itself is gone.
std::shared_ptr<FakeEngine::State> g_next;
}

// Defines the factory that the library calls, so HtmlCreate gets a FakeEngine here. The parent
// pointer is ignored.
std::unique_ptr<webpane::Engine> webpane::CreateEngine(void*) {
  if (!g_next) return nullptr;
  return std::make_unique<FakeEngine>(g_next);
}

namespace {

// One THtml over one fake engine, with a first page loaded before each test. Tests queue steps on
// `state`, call exports that may deliver those steps while they wait, then compare `messages`
// (what the host was told) with `state->log` (what the engine was asked).
class HtmlTest : public ::testing::Test {
 public:
  // DestroyInsideCallbacksAndWaits also calls this directly to build a new object, so it must work
  // on a fixture that has been used before. `state` has to be in g_next before HtmlCreate runs.
  void SetUp() override {
    g_next = state;
    ASSERT_EQ(HtmlCreate(&html, &host), 0);
    HtmlNotifier(html, &Callback, this);
    // A first page, loaded.
    ASSERT_EQ(HtmlSetText(html, "<p>first</p>"), 0);
    // Delivers the queued blank page load and the write of the text. Until then the object is not
    // ready.
    state->RunAll();
    ASSERT_TRUE(html->DocumentReady());
    // The first page leaves its own report and log lines. Dropping them lets tests match the
    // complete lists with ElementsAre.
    messages.clear();
    state->log.clear();
  }
  void TearDown() override {
    if (!destroyed_) HtmlDestroy(html);
  }

  // Records the message before asking `answer`, so a message is kept even when the answer destroys
  // the object. For a navigation, 0 refuses it. For a key, -1 passes it on to the library's own
  // command.
  static int Callback(THtml*, const char* message, int zero, void* user) {
    auto* self = static_cast<HtmlTest*>(user);
    EXPECT_EQ(zero, 0);
    self->messages.push_back(message);
    return self->answer ? self->answer(message) : 1;
  }

  // The page starts a navigation (a link, a frame, a form).
  void PageNavigates(const std::string& url, bool main_frame = true,
                     NavigationKind kind = NavigationKind::kOther) {
    // Queued without the engine's Then, because Navigate checks for disconnected events itself.
    // The lambda holds its own reference to the state, which stays valid if the fixture switches
    // to another one.
    state->steps.push_back([s = state, url, main_frame, kind] {
      FakeEngine::Navigate(s, url, main_frame, kind);
    });
  }
  // HtmlGetText waits for a running load, so this also delivers queued steps. A body of 256 bytes
  // or more does not fit with its terminating zero and fails the expectation.
  std::string Text() {
    char buffer[256] = {};
    int length = sizeof buffer;
    EXPECT_EQ(HtmlGetText(html, buffer, &length), 0);
    return buffer;
  }
  // Destroys from inside a callback, noting it for the teardown.
  void DestroyNow() {
    // Set before the call so that TearDown does not destroy the same object again. `html` keeps
    // its old value, and destroy_on uses it while the outermost call is still running.
    destroyed_ = true;
    HtmlDestroy(html);
  }

  // Only its address matters: a non-null parent for HtmlCreate.
  int host = 0;
  std::shared_ptr<FakeEngine::State> state = std::make_shared<FakeEngine::State>();
  THtml* html = nullptr;
  std::vector<std::string> messages;
  // Empty means that every message is answered with 1.
  std::function<int(const std::string&)> answer;
  bool destroyed_ = false;
};

// Picks the texts written into a document out of the log, in order, without the six characters of
// "write ".
std::vector<std::string> Writes(const std::vector<std::string>& log) {
  std::vector<std::string> writes;
  for (const auto& line : log)
    if (line.rfind("write ", 0) == 0) writes.push_back(line.substr(6));
  return writes;
}

// Of several texts set before the load, only the last one that is neither null nor empty is
// written, and once. For example "abc" then "abcd" gives the single write "abcd".
TEST_F(HtmlTest, TextIsWrittenOnceIntoTheLoadedBlankPage) {
  struct Case {
    const char* name;
    std::vector<const char*> texts;  // given before the blank page loads
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {"one text", {"<b>x</b>"}, {"<b>x</b>"}},
      {"the second of two before the load", {"short", "a much longer second text"},
       {"a much longer second text"}},
      {"a longer text after a shorter one", {"abc", "abcd"}, {"abcd"}},
      {"null keeps nothing pending", {nullptr}, {}},
      {"empty keeps nothing pending", {""}, {}},
      {"null after a text keeps that text", {"kept", nullptr}, {"kept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->log.clear();
    for (const char* text : c.texts) EXPECT_EQ(HtmlSetText(html, text), 0);
    // Null and empty texts start a blank page load too, so the object stops being ready in each
    // case, even when nothing will be written.
    EXPECT_FALSE(html->DocumentReady());
    state->RunAll();
    EXPECT_EQ(Writes(state->log), c.writes);
    EXPECT_TRUE(html->DocumentReady());
  }
}

TEST_F(HtmlTest, PendingTextWaitsForTheBlankPageAndReadyComesAfterTheWrite) {
  // The host refuses the blank page and a link's page loads instead: nothing
  // is written there; the next blank page gets the text.
  answer = [](const std::string& m) { return m == "N:about:blank" ? 0 : 1; };
  // The blank page's request is queued first and refused, then the link's page loads completely.
  // The text must survive both without landing in the link's page.
  HtmlSetText(html, "pending");
  PageNavigates("http://h/link");
  state->RunAll();
  EXPECT_THAT(Writes(state->log), IsEmpty());
  answer = nullptr;
  // A null text starts the blank page again without replacing the pending one, so "pending" is
  // what gets written.
  HtmlSetText(html, nullptr);
  state->RunAll();
  EXPECT_THAT(Writes(state->log), ElementsAre("pending"));
  EXPECT_EQ(Text(), "pending");
  EXPECT_THAT(messages, ElementsAre("N:about:blank", "N:http://h/link", "N:about:blank"));
}

// Covers navigations that the page starts itself. Unlike those of an export, they leave the object
// ready until the engine reports that the load started, so a cancelled, dropped or subframe
// request never turns it off.
TEST_F(HtmlTest, DocumentReadyIsOffOnlyWhileAnAllowedMainFrameLoadRuns) {
  struct Case {
    const char* name;
    std::function<void(HtmlTest&)> start;
    bool loads;  // the main frame starts loading
  };
  const std::string page = "http://h/p";
  const Case cases[] = {
      {"allowed", [&](HtmlTest& t) { t.PageNavigates(page); }, true},
      {"cancelled",
       [&](HtmlTest& t) {
         t.answer = [](const std::string&) { return 0; };
         t.PageNavigates(page);
       },
       false},
      {"subframe", [&](HtmlTest& t) { t.PageNavigates(page, false); }, false},
      {"dropped",
       [&](HtmlTest& t) {
         t.state->fates[page] = FakeEngine::Fate::kDrop;
         t.PageNavigates(page);
       },
       false},
      {"failed",
       [&](HtmlTest& t) {
         // A failed load still starts and finishes, so readiness goes off and comes back as it
         // does for a good one.
         t.state->fates[page] = FakeEngine::Fate::kFail;
         t.PageNavigates(page);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one URL and one object, so the previous case's answer and fate must go
    // first.
    answer = nullptr;
    state->fates.clear();
    c.start(*this);
    state->RunOne();  // the request
    EXPECT_TRUE(html->DocumentReady());
    if (c.loads) {
      state->RunOne();  // load started
      EXPECT_FALSE(html->DocumentReady());
    }
    state->RunAll();
    EXPECT_TRUE(html->DocumentReady());
  }
}

// An export clears readiness at once, before its request is delivered. Each way a load can end
// without a new page must therefore restore it, or HtmlGetText would wait for a page that does not
// come.
TEST_F(HtmlTest, AnExportsNavigationClearsReadyAndCancellingOrDroppingRestoresIt) {
  // HtmlGetText waits for the new page, and returns when there is none.
  state->pages["http://h/new"] = "new body";
  HtmlSetUrl(html, "http://h/new");
  EXPECT_FALSE(html->DocumentReady());
  EXPECT_EQ(Text(), "new body");

  answer = [](const std::string&) { return 0; };
  HtmlSetUrl(html, "http://h/refused");
  EXPECT_FALSE(html->DocumentReady());
  // The refused page replaced nothing, so the wait ends and the earlier body is read again.
  EXPECT_EQ(Text(), "new body");

  answer = nullptr;
  state->fates["http://h/file.zip"] = FakeEngine::Fate::kDrop;
  HtmlSetUrl(html, "http://h/file.zip");
  EXPECT_EQ(Text(), "new body");

  // A renderer that dies mid-load ends the wait too.
  HtmlSetUrl(html, "http://h/crash");
  // Throws away the queued request, which leaves the renderer's death as the one event that can
  // end the load.
  state->steps.clear();
  state->steps.push_back([this] { html->OnRendererGone(); });
  char buffer[16];
  int length = sizeof buffer;
  EXPECT_EQ(HtmlGetText(html, buffer, &length), 0);
  // The fake marks a wait that ran out of steps as stalled. False here shows that the event ended
  // the wait.
  EXPECT_FALSE(state->stalled);
}

// The size reported counts the terminating zero: "hello" needs 5 + 1 = 6. With length 5 the buffer
// gets "hell" and a zero, the result is -1 and length becomes 6. A zero or negative length copies
// nothing.
TEST_F(HtmlTest, GetTextCopiesWhatFitsAndGivesTheSizeNeeded) {
  HtmlSetText(html, "hello");
  state->RunAll();
  struct Case {
    bool buffer;
    bool has_length;
    int length;
    int result;
    int length_after;
    const char* copied;  // nullptr: the buffer is untouched
  };
  const Case cases[] = {
      {false, true, 10, -1, 6, nullptr}, {true, false, 0, -1, 0, nullptr},
      {true, true, 0, -1, 6, nullptr},   {true, true, 1, -1, 6, ""},
      {true, true, 5, -1, 6, "hell"},    {true, true, 6, 0, 6, "hello"},
      {true, true, 100, 0, 6, "hello"},  {true, true, -3, -1, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " buffer " << c.buffer);
    char buffer[128];
    // The filler shows whether the buffer was touched, and the zero in the last byte stops the
    // string comparison inside the buffer.
    std::memset(buffer, '#', sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    int length = c.length;
    EXPECT_EQ(HtmlGetText(html, c.buffer ? buffer : nullptr, c.has_length ? &length : nullptr),
              c.result);
    if (c.has_length) {
      EXPECT_EQ(length, c.length_after);
    }
    if (c.copied) {
      EXPECT_STREQ(buffer, c.copied);
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
  }
}

// Neither failure changes the length, unlike a buffer that is too small, where -1 comes with the
// size needed.
TEST_F(HtmlTest, GetTextFailsWithoutABodyAndWhenTheApplicationQuits) {
  state->body.reset();
  int length = 50;
  char buffer[50];
  EXPECT_EQ(HtmlGetText(html, buffer, &length), -1);
  EXPECT_EQ(length, 50);

  HtmlSetUrl(html, "http://h/slow");
  // The fake takes a null step as the application's quit. It goes to the front so that the wait
  // ends before the load's request is delivered.
  state->steps.push_front(nullptr);  // the host quits before the load
  EXPECT_EQ(HtmlGetText(html, buffer, &length), -1);
  EXPECT_EQ(length, 50);
  EXPECT_FALSE(state->stalled);
  // The interrupted load is still queued. Once it has run, the same object can be read again.
  state->RunAll();
  EXPECT_EQ(HtmlGetText(html, buffer, &length), 0);
}

// Bridge messages are handled at once, while PageNavigates only queues. That is why the report for
// form 9 comes before the one for get?q=1, although its call is written later.
TEST_F(HtmlTest, NavigationReports) {
  // Form reports carry the action and the fields (up to a zero byte); the
  // navigation of a submission the host let go is not reported again.
  html->OnBridgeMessage(R"({"type":"form","form":7,"action":"http://h/send","data":"a=1&b=x+y"})");
  // The action already has a query, so the fields are joined with "&" instead of "?", and the data
  // ends at the zero byte: "a=1".
  html->OnBridgeMessage(R"({"type":"form","form":8,"action":"http://h/s?k=v","data":"a=1\u0000rest"})");
  PageNavigates("http://h/send", true, NavigationKind::kFormSubmission);
  PageNavigates("http://h/s?k=v", true, NavigationKind::kFormSubmission);
  // No form report came before this submission, so the navigation itself is reported.
  PageNavigates("http://h/get?q=1", true, NavigationKind::kFormSubmission);
  // Answers 5 for the rest to show that a navigation goes on with an answer other than 1. Only the
  // report for form 9 gets 0, so that form is dropped.
  answer = [](const std::string& m) { return m == "N:http://h/drop?z=1" ? 0 : 5; };
  html->OnBridgeMessage(R"({"type":"form","form":9,"action":"http://h/drop","data":"z=1"})");
  // The form id is not a number, so the message produces no report.
  html->OnBridgeMessage(R"({"type":"form","form":"x","action":"http://h/bad","data":""})");
  state->RunAll();
  EXPECT_THAT(messages, ElementsAre("N:http://h/send?a=1&b=x+y", "N:http://h/s?k=v&a=1",
                                    "N:http://h/drop?z=1", "N:http://h/get?q=1"));
  EXPECT_THAT(state->log, Contains("release 7 send"));
  EXPECT_THAT(state->log, Contains("release 9 drop"));
  EXPECT_THAT(state->log, Contains("request http://h/send go"));
  EXPECT_THAT(state->log, Contains("request http://h/get?q=1 go"));

  // An anchor jump is never reported: the page scrolls (the name decoded).
  messages.clear();
  // The request is cancelled and the library scrolls instead. %C3%AD is the UTF-8 form of í and
  // %20 a space, so the anchor's name becomes "Capítulo 2". A jump seen only as a changed URL
  // scrolls as well.
  PageNavigates("about:blank#Cap%C3%ADtulo%202");
  state->RunAll();
  html->OnUrlChanged("about:blank#top");
  EXPECT_THAT(messages, IsEmpty());
  EXPECT_THAT(state->log, Contains("scroll Capítulo 2"));
  EXPECT_THAT(state->log, Contains("scroll top"));
  EXPECT_THAT(state->log, Contains("request about:blank#Cap%C3%ADtulo%202 cancelled"));
}

// A missing callback acts like a nonzero answer for navigations and like -1 for keys, so Ctrl+P
// (80) reaches the print command.
TEST_F(HtmlTest, WithoutACallbackNavigationsGoOnAndKeysAreOffered) {
  HtmlNotifier(html, nullptr, nullptr);
  PageNavigates("http://h/x");
  state->RunAll();
  html->OnKey({80, false, true, false});
  EXPECT_THAT(state->log, Contains("request http://h/x go"));
  EXPECT_THAT(state->log, Contains("print"));
}

// Each call goes on from the previous hit and wraps at the end. Overlapping matches count: in
// "aaa", "aa" is found at 0, then at 1, then at 0 again. Bit 2 asks for whole words, so "bone one
// ones one" gives 5 and 14; bit 4 matches case and bit 8 goes backwards.
TEST_F(HtmlTest, FindStepsThroughTheMatchesAndWrapsBothWays) {
  struct Case {
    const char* name;
    std::string text;
    const char* needle;
    int options;
    std::vector<int64_t> starts;  // of successive calls
  };
  const Case cases[] = {
      {"forwards", "one two One three one", "one", 0, {0, 8, 18, 0}},
      {"backwards", "one two One three one", "one", 8, {18, 8, 0, 18}},
      {"match case", "one two One three one", "One", 4, {8, 8}},
      {"whole word", "bone one ones one", "one", 2, {5, 14, 5}},
      {"overlapping forwards", "aaa", "aa", 0, {0, 1, 0}},
      {"overlapping backwards", "aaa", "aa", 8, {1, 0, 1}},
      {"other bits ignored", "xa xa", "XA", 1 | 16 | 64, {0, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HtmlSetText(html, "<p>page</p>");  // a new document forgets the bookmark
    state->RunAll();
    // The fake does not derive the searched text from the body, so it is set separately.
    state->text = c.text;
    std::vector<int64_t> found;
    for (size_t k = 0; k < c.starts.size(); ++k) {
      state->log.clear();
      EXPECT_EQ(HtmlFind(html, c.needle, c.options), 0);
      ASSERT_FALSE(state->log.empty());
      // One search covers one range, so a call that wraps can log "not found" before its hit. The
      // last line holds the result.
      const std::string& last = state->log.back();  // the search that counted
      found.push_back(last.rfind("found ", 0) == 0 ? std::stoll(last.substr(6)) : -1);
    }
    EXPECT_EQ(found, c.starts);
  }
}

TEST_F(HtmlTest, FindWithoutABodyFailsAndAnEmptyTextOpensTheFindBar) {
  state->body.reset();
  EXPECT_EQ(HtmlFind(html, "x", 0), -1);
  state->body = "";
  // With -1 the host leaves Ctrl+F (70) to the library, which then opens the find bar. Null and
  // empty texts take the same path.
  answer = [](const std::string&) { return -1; };
  EXPECT_EQ(HtmlFind(html, "", 0), 0);
  EXPECT_EQ(HtmlFind(html, nullptr, 0), 0);
  EXPECT_THAT(messages, ElementsAre("K:70:C", "K:70:C"));
  EXPECT_THAT(state->log, Contains("find bar"));
}

// A report is "K:", the key code, ":" and the letters of the modifiers held. Shift and Ctrl
// pressed by themselves give none, and neither do Alt alone or F10 without Ctrl. Ctrl together
// with Alt leaves the A out.
TEST_F(HtmlTest, KeyReports) {
  struct Case {
    KeyDown key;  // code, alt, ctrl, shift
    const char* message;  // nullptr: none
  };
  const Case cases[] = {
      {{65, false, false, false}, "K:65:"},
      {{16, false, false, true}, nullptr},
      {{17, false, true, false}, nullptr},
      {{65, true, false, false}, "K:65:A"},
      {{65, true, false, true}, "K:65:AS"},
      {{18, true, false, false}, nullptr},       // Alt itself
      {{121, false, false, false}, nullptr},     // F10 alone: system, no Alt bit
      {{121, false, false, true}, nullptr},
      {{121, true, false, false}, nullptr},
      {{121, false, true, false}, "K:121:C"},
      {{65, true, true, false}, "K:65:C"},       // Ctrl+Alt: a plain key
      {{18, true, true, false}, "K:18:C"},
      {{70, false, true, true}, "K:70:CS"},
      {{13, false, false, false}, "K:13:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key.virtual_key << (c.key.alt ? " alt" : "")
                                    << (c.key.ctrl ? " ctrl" : "") << (c.key.shift ? " shift" : ""));
    messages.clear();
    html->OnKey(c.key);
    if (c.message) {
      EXPECT_THAT(messages, ElementsAre(c.message));
    } else {
      EXPECT_THAT(messages, IsEmpty());
    }
  }
}

// A command needs the answer -1 and Ctrl as the sole modifier. Ctrl+Shift+F, Ctrl+Alt+F and a
// plain F do nothing here, even when answered with -1.
TEST_F(HtmlTest, KeysAnsweredMinusOneReachTheLibrarysOwnCommands) {
  struct Case {
    KeyDown key;
    int answer;
    const char* command;  // nullptr: none
  };
  const Case cases[] = {
      {{70, false, true, false}, -1, "find bar"}, {{80, false, true, false}, -1, "print"},
      {{83, false, true, false}, -1, "save"},     {{70, false, true, false}, 0, nullptr},
      {{70, false, true, false}, 1, nullptr},     {{70, false, true, true}, -1, nullptr},
      {{70, true, true, false}, -1, nullptr},     {{70, false, false, false}, -1, nullptr},
  };
  for (const Case& c : cases) {
    state->log.clear();
    answer = [&](const std::string&) { return c.answer; };
    html->OnKey(c.key);
    if (c.command) {
      EXPECT_THAT(state->log, ElementsAre(c.command));
    } else {
      EXPECT_THAT(state->log, IsEmpty());
    }
  }
}

TEST_F(HtmlTest, CtrlKeyCommandsNeedAPageThatTakesTheFocus) {
  answer = [](const std::string&) { return -1; };
  EXPECT_EQ(HtmlPrint(html), 0);
  // The order matters: the page takes the focus first, then the key goes through the key filter to
  // the host, and the answer -1 lets the library print.
  EXPECT_THAT(state->log, ElementsAre("focus", "ctrl key 80", "print"));
  EXPECT_THAT(messages, ElementsAre("K:80:C"));

  // Not ready: nothing is sent and the focus waits for the page.
  state->log.clear();
  HtmlSetUrl(html, "http://h/a");
  // The call still returns 0, but just the focus is remembered. After the load the page is focused
  // and the print is not made up for.
  EXPECT_EQ(HtmlPrint(html), 0);
  EXPECT_THAT(state->log, ElementsAre("load http://h/a"));
  EXPECT_TRUE(html->FocusPending());
  state->RunAll();
  EXPECT_THAT(state->log, Contains("focus"));
  EXPECT_FALSE(html->FocusPending());
  EXPECT_THAT(state->log, Not(Contains("print")));

  // A page that cannot take the focus gets no keys.
  state->log.clear();
  state->focusable = false;
  EXPECT_EQ(HtmlFind(html, "", 0), 0);
  EXPECT_THAT(state->log, ElementsAre("focus refused"));
}

// Home is the first URL given to HtmlSetUrl. The second one does not replace it, and the text set
// in SetUp does not count. Directions outside -1 to 1 succeed without doing anything.
TEST_F(HtmlTest, NavigateDirections) {
  struct Case {
    int direction;
    std::vector<std::string> log;
  };
  EXPECT_EQ(HtmlNavigate(html, 0), 0);  // no home yet
  EXPECT_THAT(state->log, IsEmpty());
  HtmlSetUrl(html, "http://h/home");
  HtmlSetUrl(html, "http://h/second");
  state->RunAll();
  const Case cases[] = {
      {-1, {"back"}}, {1, {"forward"}}, {0, {"load http://h/home"}}, {2, {}}, {-2, {}}};
  for (const Case& c : cases) {
    state->log.clear();
    EXPECT_EQ(HtmlNavigate(html, c.direction), 0);
    EXPECT_EQ(state->log, c.log) << c.direction;
  }
}

TEST_F(HtmlTest, ExportsRefuseNullObjectsAndBadArguments) {
  THtml* none = nullptr;
  int user = 0;
  int length = 4;
  // Two exports differ from the -1 of the others on a null object: HtmlNotifier gives back the
  // user pointer it was passed, and HtmlDestroy returns 0.
  EXPECT_EQ(HtmlNotifier(nullptr, &Callback, &user), &user);
  EXPECT_EQ(HtmlResize(none, 1, 1), -1);
  EXPECT_EQ(HtmlSetUrl(none, "http://h/"), -1);
  EXPECT_EQ(HtmlSetText(none, "x"), -1);
  EXPECT_EQ(HtmlGetText(none, nullptr, &length), -1);
  EXPECT_EQ(HtmlFind(none, "x", 0), -1);
  EXPECT_EQ(HtmlPrint(none), -1);
  EXPECT_EQ(HtmlSetFocus(none), -1);
  EXPECT_EQ(HtmlNavigate(none, 0), -1);
  EXPECT_EQ(HtmlDestroy(none), 0);
  EXPECT_EQ(length, 4);

  EXPECT_EQ(HtmlSetUrl(html, nullptr), -1);
  EXPECT_EQ(HtmlSetUrl(html, ""), -1);
  EXPECT_EQ(HtmlResize(html, -5, 30), 0);
  // The negative width becomes 0 and the height is kept. The exact match also shows that the two
  // refused URLs started no load.
  EXPECT_THAT(state->log, ElementsAre("resize 0x30"));

  // A recognisable value that is compared but not dereferenced. It shows that a failed HtmlCreate
  // leaves the caller's pointer unchanged.
  THtml* created = reinterpret_cast<THtml*>(&user);
  EXPECT_EQ(HtmlCreate(&created, nullptr), -1);
  g_next = nullptr;  // an engine that cannot start
  EXPECT_EQ(HtmlCreate(&created, &host), -1);
  EXPECT_EQ(created, reinterpret_cast<THtml*>(&user));
}

// Destroying from every place where the host's code runs inside the library:
// no callback follows, the engine is disconnected at once but the object goes
// only when the outermost call returns, and an interrupted call gives -1.
TEST_F(HtmlTest, DestroyInsideCallbacksAndWaits) {
  struct Case {
    const char* name;
    std::function<void(HtmlTest&)> arrange;
    std::function<int(HtmlTest&)> call;  // the outermost call; nullptr: event only
  };
  // Installs an answer that destroys the object on a message starting with `prefix`. It then
  // checks from inside the callback that the engine still exists, that its events are already
  // disconnected, and that a further export on the dying object gives -1.
  auto destroy_on = [](HtmlTest& t, const std::string& prefix) {
    t.answer = [&t, prefix](const std::string& m) {
      if (m.rfind(prefix, 0) == 0) {
        t.DestroyNow();
        EXPECT_FALSE(t.state->destroyed);
        EXPECT_EQ(t.state->events, nullptr);
        EXPECT_EQ(HtmlSetUrl(t.html, "http://h/after"), -1);
      }
      // The answer allows the action, so what stops afterwards stops because of the destruction
      // and not because the host refused.
      return 1;
    };
  };
  const Case cases[] = {
      {"navigation report in a text wait",
       [&](HtmlTest& t) {
         destroy_on(t, "N:");
         // This only queues the load. The report, and with it the destruction, comes during the
         // wait of HtmlGetText, which must then leave the length at 9.
         HtmlSetUrl(t.html, "http://h/a");
       },
       [](HtmlTest& t) {
         int length = 9;
         char buffer[9];
         int result = HtmlGetText(t.html, buffer, &length);
         EXPECT_EQ(length, 9);
         return result;
       }},
      {"key report in a find wait",
       [&](HtmlTest& t) {
         destroy_on(t, "K:");
         // Queued before HtmlFind adds its search, so the key arrives while the find is still
         // waiting.
         t.state->steps.push_back([&t] { t.html->OnKey({65, false, false, false}); });
       },
       [](HtmlTest& t) { return HtmlFind(t.html, "x", 0); }},
      {"form report from the event loop",
       [&](HtmlTest& t) { destroy_on(t, "N:"); },
       [](HtmlTest& t) {
         t.html->OnBridgeMessage(R"({"type":"form","form":1,"action":"http://h/","data":""})");
         EXPECT_THAT(t.state->log, Not(Contains("release 1 send")));
         // The event has no result of its own; -1 fits the check shared by the cases.
         return -1;
       }},
      {"Ctrl key sent by an export",
       [&](HtmlTest& t) { destroy_on(t, "K:"); },
       [](HtmlTest& t) { return HtmlPrint(t.html); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first round releases the object from SetUp. Later rounds have already destroyed theirs.
    if (!destroyed_) HtmlDestroy(html);
    destroyed_ = false;
    // Must be cleared before SetUp, whose blank page report would match the prefix "N:" and
    // destroy the new object too early.
    answer = nullptr;
    // The old state is marked destroyed and may still hold steps, so each case needs a fresh one.
    state = std::make_shared<FakeEngine::State>();
    SetUp();
    c.arrange(*this);
    EXPECT_EQ(c.call(*this), -1);
    EXPECT_TRUE(destroyed_);
    EXPECT_TRUE(state->destroyed);
    size_t seen = messages.size();
    // Steps left over from the interrupted work are delivered after the object is gone, and none
    // of them may reach the host.
    state->RunAll();
    EXPECT_EQ(messages.size(), seen);
  }
}

}  // namespace
