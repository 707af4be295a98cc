// The windowed UI seam over a scripted window system: the worker's events
// as posted messages, the cancel question, the end of the window and the
// run's threads.
#include "ui/window_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "spin_wait.h"
#include "progress_event.h"
#include "ui/headless/headless.h"
#include "ui/progress_channel.h"
#include "window_host.h"

namespace velor::updater::testing {
namespace {

using velor::ui::headless::Answer;
using velor::ui::headless::Headless;
using velor::ui::headless::Key;

// The test thread plays the GUI thread. A test either calls Open and reads the queue itself with
// Drain, or lets RunWork run the host's loop here while a worker reports.
class WindowUiTest : public ::testing::Test {
 protected:
  // The host and the seam need each other: ui takes the host's address here, and owner is filled
  // in afterwards because ScriptedHost::RunUntil pumps through it.
  WindowUiTest() : log(&state), ui(&host) {
    host.owner = &ui;
    state.ui = &ui;
    state.Set(XUPD_UI | XUPD_PROGRESS);
  }
  // The window up on this (the GUI) thread.
  void Open() {
    // A failed ASSERT leaves only this helper, not the test that called it, so later lines of the
    // test still run.
    ASSERT_TRUE(ui.Init(&state));
    ASSERT_EQ(0, ui.ProgressStart(&state));
    ASSERT_TRUE(ui.WindowOpen());
  }
  // Empties the channel into a list instead of pumping through ui, so the messages can be checked
  // as queued. The callback applies none of them to ui's model.
  std::vector<gui::ProgressMessage> Drain() {
    std::vector<gui::ProgressMessage> out;
    ui.Channel().Pump([&](const gui::ProgressMessage& m) { out.push_back(m); });
    return out;
  }

  // The order of these members matters. log and ui are built from the addresses of state and host,
  // and destruction runs backwards, so ui goes before its host and the log sink is removed before
  // the state it was given.
  Headless platform;
  XUpdaterState state;
  LogCapture log;
  ScriptedHost host;
  gui::XWindowUi ui;
};

// Eleven calls leave nine messages in the queue, in the order of the calls. The first expected
// entry is the step, so Open must leave nothing waiting.
TEST_F(WindowUiTest, EventsBecomeMessagesWithTheValuesOfTheirPost) {
  Open();
  state.Set(XUPD_TRANSFER | XUPD_LENGTH_KNOWN);
  state.contentLength = 5000;
  state.received = 1000;
  XProgressEvent(&state, 1, "x", 1000);
  state.received = 2000;  // after the post: the message keeps 1000
  XProgressEvent(&state, 6, "Conectando", 0);
  // Range and position travel under one id, kMsgRange: event 11 puts its 40 in wparam, event 12
  // its 25 in lparam, and the other field stays 0.
  XProgressEvent(&state, 11, nullptr, 40);
  XProgressEvent(&state, 12, nullptr, 25);
  XProgressEvent(&state, 13, nullptr, 0);
  XProgressEvent(&state, 14, nullptr, 0);
  XProgressEvent(&state, 17, nullptr, 1);
  XProgressNewStep(&state);
  XProgressEvent(&state, 16, nullptr, 0);
  XProgressEvent(&state, 4, nullptr, 0);
  XProgressEvent(&state, 5, nullptr, 0);
  struct Want {
    std::uint32_t id, wparam, lparam;
    std::string text;
  } want[] = {
      {gui::kMsgStep, 0, 0, ""},          {gui::kMsgStatusText, 0, 0, "Conectando"},
      {gui::kMsgRange, 40, 0, ""},        {gui::kMsgRange, 0, 25, ""},
      {gui::kMsgExtract, 0, 0, ""},       {gui::kMsgBackup, 0, 0, ""},
      {gui::kMsgCancelState, 1, 0, ""},   {gui::kMsgStepMarker, 0, 0, ""},
      {gui::kMsgStatusText, 0, 0, ""},
  };
  auto got = Drain();
  // Fatal on a mismatch, because the loop below uses got's index to read want.
  ASSERT_EQ(std::size(want), got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(want[i].id, got[i].id) << i;
    EXPECT_EQ(want[i].wparam, got[i].wparam) << i;
    EXPECT_EQ(want[i].lparam, got[i].lparam) << i;
    EXPECT_EQ(want[i].text, got[i].text) << i;
  }
  EXPECT_EQ(1000u, got[0].received);
  EXPECT_EQ(5000u, got[0].length);
  // The message carries just these two flags, although the fixture also set XUPD_UI and
  // XUPD_PROGRESS on the state.
  EXPECT_EQ(XUPD_TRANSFER | XUPD_LENGTH_KNOWN, got[0].flags);
  // Drain applied nothing to a model, so this flag comes from the reporting call for event 17
  // itself and not from handling its message.
  EXPECT_TRUE(state.Has(XUPD_NO_CANCEL));
  EXPECT_FALSE(state.Has(XUPD_RANGE_SET));
}

TEST_F(WindowUiTest, StatusTextIsCutAt511BytesWithoutSplittingACharacter) {
  Open();
  // The limit counts bytes. In the last case 200 one-byte letters and 155 two-byte ones fill 510
  // bytes, so byte 511 would be half a character and is dropped too. The run of E9 bytes is not
  // valid UTF-8 and keeps all 511.
  struct Case {
    const char* shows;
    std::string text;
    std::size_t kept;
  } cases[] = {
      {"short text whole", "Instalando", 10},
      {"Windows-1252 bytes cut at the byte", std::string(600, '\xE9'), 511},
      {"UTF-8 cut before the split character", std::string(200, 'a') + [] {
         std::string s;
         for (int i = 0; i < 200; ++i) s += "\xC3\xA9";
         return s;
       }(), 510},
  };
  for (const Case& c : cases) {
    XProgressEvent(&state, 9, c.text.c_str(), 0);
    // Drained for each case, so the single message found belongs to the text just sent.
    auto got = Drain();
    ASSERT_EQ(1u, got.size()) << c.shows;
    EXPECT_EQ(c.text.substr(0, c.kept), got[0].text) << c.shows;
  }
}

TEST_F(WindowUiTest, WithoutWindowNothingIsPostedAndTheBodyStillGoesToTheFile) {
  Journal journal;
  RecordingPhases phases(&journal);
  state.phases = &phases;
  // Makes ShowProgress return false. ProgressStart then gives 87 and clears XUPD_PROGRESS, and the
  // run is expected to go on without a window.
  host.show_ok = false;
  ASSERT_TRUE(ui.Init(&state));
  EXPECT_EQ(87, ui.ProgressStart(&state));
  EXPECT_FALSE(state.Has(XUPD_PROGRESS));
  EXPECT_EQ((std::vector<std::string>{"Error creando ventana. Codigo: 87.",
                                      "No se mostrara progreso."}),
            log.Only({"Error creando ventana. Codigo: 87.", "No se mostrara progreso."}));
  // Sends every event number from 1 to 17. Nothing may reach the queue, and only 1, 2 and 3 hand
  // their text and size to the phases, which the journal shows as three body entries.
  for (int event = 1; event <= 17; ++event) XProgressEvent(&state, event, "t", 3);
  EXPECT_EQ(0u, ui.Channel().Pending());
  EXPECT_EQ((Journal{"body 1 3", "body 2 3", "body 3 3"}), journal);
}

// Two threads meet through the flags: the worker waits for question_open before its second report,
// and the box waits for posting before it checks that the report is held. The atomics are needed
// because each flag is written by one thread and read by the other.
TEST_F(WindowUiTest, CancelQuestionNoGoesOnAndHoldsTheWorkerWhileOpen) {
  std::atomic<bool> question_open{false}, posting{false}, posted{false};
  host.box = [&](const velor::ui::MessageDialog& d, bool owned) {
    EXPECT_TRUE(owned);
    EXPECT_EQ(1, d.default_button) << "No is the default";
    question_open = true;
    SpinUntil([&] { return posting.load(); }, "the worker's second report");
    // posting is set just before the call it announces, so the worker gets time to go wrong.
    // Without the pause, posted could still be false merely because the worker had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(posted) << "the worker got past its report while the question was open";
    // An empty queue shows that the worker is stopped before its message is queued, not after.
    EXPECT_EQ(0u, ui.Channel().Pending());
    return velor::ui::IDNO;
  };
  bool asked = false;
  // Runs after each pump, so asked limits it to one cancel. Waiting for "uno" in the model makes
  // sure the window is up and the first report has been applied.
  host.after_pump = [&] {
    if (!asked && ui.Model().status() == "uno") {
      asked = true;
      ui.UserCancel();
    }
  };
  ASSERT_TRUE(ui.Init(&state));
  // The lambda runs on the worker while this thread runs the GUI loop. RunWork hands back the
  // lambda's result, here 7.
  const int result = ui.RunWork(&state, [&] {
    ui.ProgressStart(&state);
    XProgressEvent(&state, 6, "uno", 0);
    SpinUntil([&] { return question_open.load(); }, "the cancel question");
    posting = true;
    XProgressEvent(&state, 6, "dos", 0);
    posted = true;
    ui.ProgressStop(&state);
    return 7;
  });
  EXPECT_EQ(7, result);
  EXPECT_FALSE(state.Has(XUPD_CANCELLED));
  EXPECT_EQ("dos", ui.Model().status());
  // "Cancelando." is in the filter but not in the expected lines, so its appearance would fail the
  // test. The window ends with 1 after a normal stop, and with 2 after a confirmed cancel in the
  // next test.
  EXPECT_EQ((std::vector<std::string>{"El usuario quiere cancelar la operacion.",
                                      "Continuando proceso.", "Ventana terminada: 1."}),
            log.Only({"El usuario quiere cancelar la operacion.", "Continuando proceso.",
                      "Cancelando.", "Ventana terminada: 1."}));
}

TEST_F(WindowUiTest, CancelQuestionYesEndsTheWindowForGood) {
  // The answers are used in the order queued: Yes for the cancel question, then Cancel for the
  // worker's own box. host.box is unset here, so ShowBox passes both to the headless platform.
  platform.Queue(Answer::Result(velor::ui::IDYES));
  platform.Queue(Answer::Result(velor::ui::IDCANCEL));
  bool asked = false;
  host.after_pump = [&] {
    if (!asked && ui.Model().status() == "uno") {
      asked = true;
      ui.UserCancel();
    }
  };
  ASSERT_TRUE(ui.Init(&state));
  ui.RunWork(&state, [&] {
    ui.ProgressStart(&state);
    XProgressEvent(&state, 6, "uno", 0);
    // Waiting for the flag guarantees that the reports below come after the cancel, not while the
    // question is still open.
    SpinUntil([&] { return state.Has(XUPD_CANCELLED); }, "the cancel flag");
    XProgressEvent(&state, 6, "dos", 0);
    XProgressEvent(&state, 17, nullptr, 0);  // cancelling on again: still cancelled
    ui.MessageBox(&state, "Archivo en uso", "Atencion", velor::ui::MB_RETRYCANCEL);
    ui.ProgressStop(&state);
    return 0;
  });
  EXPECT_TRUE(state.Has(XUPD_CANCELLED));
  EXPECT_EQ("uno", ui.Model().status()) << "a post after the cancel did nothing";
  EXPECT_EQ(0, ui.Model().animation());
  ASSERT_EQ(2u, host.box_owned.size());
  EXPECT_TRUE(host.box_owned[0]) << "the question over the window";
  EXPECT_FALSE(host.box_owned[1]) << "a later box has no owner";
  EXPECT_TRUE(host.boxes[1].centre_on_screen);
  // Events 1 and 3 are the two boxes. "close" at index 2 places the end of the window after the
  // question and before the worker's box.
  EXPECT_EQ((std::vector<std::string>{"show", "close"}),
            (std::vector<std::string>{host.events[0], host.events[2]}));
  const std::vector<std::string> order = {
      "El usuario quiere cancelar la operacion.", "Cancelando.", "Ventana terminada: 2.",
      "Esperando notificacion de finalizacion de thread.", "Terminando ventana.",
      "Notificando finalizacion de thread.",
      "Notificacion de finalizacion de thread detectada."};
  std::vector<std::string> want = order;
  want.erase(want.begin() + 4);  // the window was already gone
  // Filtering by the full list, not by want, makes a stray "Terminando ventana." show up as a
  // mismatch.
  EXPECT_EQ(want, log.Only(order));
}

// Event 17 with 1 turns cancelling off. The user's request is then logged and refused: no box
// opens, the flag stays clear and the window stays up.
TEST_F(WindowUiTest, CancelWhileCancellingIsOffOnlyLogs) {
  Open();
  XProgressEvent(&state, 17, nullptr, 1);
  ui.UserCancel();
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_FALSE(state.Has(XUPD_CANCELLED));
  EXPECT_TRUE(ui.WindowOpen());
  EXPECT_EQ((std::vector<std::string>{"El usuario quiere cancelar la operacion.",
                                      "Ya no se puede cancelar el proceso."}),
            log.Only({"El usuario quiere cancelar la operacion.",
                      "Ya no se puede cancelar el proceso."}));
}

TEST_F(WindowUiTest, AFloodOfStepsKeepsTheQueueShortAgainstASlowWindow) {
  // Refreshing 200000 steps one at a time would sleep for at least 4 seconds in all, so the worker
  // easily outruns the window and the queue would grow if steps were not merged.
  host.on_refresh = [](const gui::XProgressModel&) {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  };
  ASSERT_TRUE(ui.Init(&state));
  constexpr std::uint32_t kSteps = 200000;
  ui.RunWork(&state, [&] {
    ui.ProgressStart(&state);
    XProgressNewStep(&state);
    state.Set(XUPD_TRANSFER | XUPD_LENGTH_KNOWN);
    state.contentLength = kSteps;
    for (std::uint32_t i = 1; i <= kSteps; ++i) {
      // The step takes its position from state.received, so the model must end at 200000, the
      // value set before the last event.
      state.received = i;
      XProgressEvent(&state, 2, nullptr, 1);
    }
    XProgressEvent(&state, 9, "fin", 0);
    ui.ProgressStop(&state);
    return 0;
  });
  // A few entries (the start and end requests, a status, the marker, one
  // step) whatever the number of steps.
  EXPECT_LE(ui.Channel().Peak(), 6u);
  EXPECT_EQ(kSteps, ui.Model().position()) << "the last step is the one shown";
  EXPECT_EQ(kSteps, ui.Model().range());
  EXPECT_EQ("fin", ui.Model().status());
}

// Messages that take the place of one waiting at the end of the queue
// leave the window as applying every one in order would: a flood of steps
// or of bar positions stays one entry, while ranges, markers and the
// ranges a stale position would set are kept in order.
TEST(ProgressChannelTest, ReplacedMessagesLeaveTheWindowAsEveryOneWould) {
  // A position is a kMsgRange with wparam 0; a range has its size in wparam and 0 in lparam.
  auto pos = [](std::uint32_t p) { return gui::Message(gui::kMsgRange, 0, p); };
  auto step = [](std::uint32_t received) {
    gui::ProgressMessage m = gui::Message(gui::kMsgStep);
    m.flags = XUPD_TRANSFER | XUPD_LENGTH_KNOWN;
    m.received = received;
    m.length = 100000;
    return m;
  };
  std::vector<std::vector<gui::ProgressMessage>> rounds(4);
  rounds[0].push_back(gui::Message(gui::kMsgStart));
  for (std::uint32_t p = 1; p <= 300; ++p) rounds[0].push_back(pos(p));  // before any range
  rounds[1].push_back(gui::Message(gui::kMsgStepMarker));
  rounds[1].push_back(gui::Message(gui::kMsgRange, 5000, 0));
  for (std::uint32_t p = 1; p <= 300; ++p) rounds[1].push_back(pos(p * 10));
  // Position 7 must survive here: the range after it stands between it and position 8, so 8 has
  // nothing of its own kind at the end of the queue to replace.
  rounds[2].push_back(gui::Message(gui::kMsgStepMarker));
  rounds[2].push_back(pos(7));
  rounds[2].push_back(gui::Message(gui::kMsgRange, 9000, 0));
  rounds[2].push_back(pos(8));
  rounds[3].push_back(gui::Message(gui::kMsgStepMarker));
  for (std::uint32_t r = 1; r <= 300; ++r) rounds[3].push_back(step(r * 100));
  rounds[3].push_back(pos(3));
  gui::ProgressChannel channel;
  // direct gets every message as it is posted, queued gets only what the channel kept. They are
  // compared after each pump, and both live through all rounds, so state left by one round carries
  // into the next.
  gui::XProgressModel direct, queued;
  for (const auto& round : rounds) {
    for (const gui::ProgressMessage& m : round) {
      channel.Post(m);
      direct.Apply(m);
    }
    channel.Pump([&](const gui::ProgressMessage& m) { queued.Apply(m); });
    EXPECT_EQ(direct.range(), queued.range());
    EXPECT_EQ(direct.position(), queued.position());
    EXPECT_EQ(direct.counter(), queued.counter());
    EXPECT_EQ(direct.bar_shown(), queued.bar_shown());
    EXPECT_EQ(direct.range_set(), queued.range_set());
  }
  // The other rounds post over 300 messages each, yet none may go above the four entries of the
  // third.
  EXPECT_EQ(4u, channel.Peak()) << "the longest round: marker, position, range, position";
}

// An interval far longer than any machine's uptime: the channel's first
// wake must not depend on how long ago the clock's origin was.
constexpr auto kTenYears = std::chrono::hours(24 * 365 * 10);

// With a wake interval, steps and bar positions wake the GUI thread once
// per interval; anything else wakes it at once, and nothing is lost.
TEST(ProgressChannelTest, StepsWakeTheGuiThreadOncePerInterval) {
  gui::ProgressChannel channel;
  // Atomic because the callback runs on the posting thread, and the request below posts from a
  // worker.
  std::atomic<int> wakes = 0;
  channel.SetWake([&] { ++wakes; });
  channel.SetWakeInterval(kTenYears);
  for (std::uint32_t p = 1; p <= 1000; ++p) {
    gui::ProgressMessage m = gui::Message(gui::kMsgStep);
    m.received = p;
    channel.Post(m);
    channel.Post(gui::Message(gui::kMsgRange, 0, p));
  }
  // Of 2000 posts only the first wakes, since the interval cannot run out during the test. The
  // marker then adds one wake and the request another, which gives the 3 awaited below.
  EXPECT_EQ(1, wakes);
  channel.Post(gui::Message(gui::kMsgStepMarker));
  EXPECT_EQ(2, wakes);
  std::vector<std::uint32_t> positions;
  channel.Pump([&](const gui::ProgressMessage& m) {
    if (m.id == gui::kMsgRange) positions.push_back(m.lparam);
  });
  EXPECT_EQ(1000u, positions.size()) << "steps and positions alternate: none replaced";
  EXPECT_EQ(1000u, positions.back());
  std::atomic<bool> answered = false;
  // Request holds the worker until this thread pumps and so runs the function. Joining before
  // pumping would never return.
  std::thread worker([&] {
    channel.Request([] { return 0; });
    answered = true;
  });
  if (SpinUntil([&] { return wakes >= 3; }, "the request's wake"))  // a request wakes at once
    EXPECT_EQ(1u, channel.Pending());
  // Keeps pumping until answered is set, which happens only after Request has returned, so the
  // join below cannot block on an unserved request.
  SpinUntil(
      [&] {
        channel.Pump([](const gui::ProgressMessage&) {});
        return answered.load();
      },
      "the request's answer");
  worker.join();
}

// Whatever the clock reads, the first step or bar position a channel ever
// gets wakes its GUI thread; the next one within the interval does not.
TEST(ProgressChannelTest, FirstPostWakesWhateverTheClockReads) {
  struct Case {
    const char* name;
    gui::ProgressMessage first;
  };
  const Case cases[] = {
      {"a step", gui::Message(gui::kMsgStep)},
      {"a bar position", gui::Message(gui::kMsgRange, 0, 5)},
  };
  // Each case needs a fresh channel, because only a channel's very first post is sure to wake
  // regardless of the interval.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::ProgressChannel channel;
    int wakes = 0;
    channel.SetWake([&] { ++wakes; });
    channel.SetWakeInterval(kTenYears);
    channel.Post(c.first);
    EXPECT_EQ(1, wakes) << "the first post wakes";
    channel.Post(c.first);
    EXPECT_EQ(1, wakes) << "a second one within the interval does not";
  }
}

// The whole run with windows: the phases on a worker, the report over the
// progress window, then the window closed, the end signalled and the
// worker joined before the run's last steps.
TEST(WindowedRunTest, StopOrder) {
  Scratch root;
  Journal journal;
  RecordingPhases phases(&journal);
  phases.during["query"] = [](XUpdaterState* s) {
    XProgressEvent(s, 6, "Consultando", 0);
  };
  ScriptedHost host;
  gui::XWindowUi ui(&host);
  host.owner = &ui;
  Headless platform;
  // Queued before the run because XUpdRun returns only after the report box has been answered.
  platform.Queue(Answer::Press(Key::Enter));  // the report
  const std::thread::id gui_thread = std::this_thread::get_id();
  std::thread::id query_thread;
  // Despite its name, query_thread is filled in by the hook of the connect phase.
  phases.during["connect"] = [&](XUpdaterState*) { query_thread = std::this_thread::get_id(); };
  const int code = XUpdRun(ArgsFromVector({"-ui", "-log:7", "-ver:@1|0|8|24|"}),
                           testing::Setup(root, &ui, &phases));
  EXPECT_EQ(1, code);
  EXPECT_NE(gui_thread, query_thread) << "the phases run on the worker";
  // Fatal on a mismatch, because the three entries are read by index below.
  ASSERT_EQ(3u, host.events.size());
  EXPECT_EQ("show", host.events[0]);
  // rfind with position 0 can match only at the start, so this is a prefix test; the report's text
  // itself is not compared.
  EXPECT_EQ(0u, host.events[1].rfind("box ", 0)) << "the report";
  EXPECT_TRUE(host.box_owned[0]) << "the report is owned by the progress window";
  EXPECT_EQ("close", host.events[2]);
  // The log file's messages, without level and time stamp.
  std::vector<std::string> lines;
  std::istringstream in(root.Read("updater.log"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t at = 0;
    // Steps past three space-separated fields: in "a b c text" at goes 0, 2, 4, 6 and leaves
    // "text". When no space is found, npos + 1 wraps to 0, so substr always gets a valid start.
    for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(' ', at) + 1;
    lines.push_back(line.substr(at));
  }
  // Here the window is closed by the run, so "Terminando ventana." comes before "Ventana
  // terminada: 1.", and both come before the wait for the worker's end.
  const std::vector<std::string> order = {
      "Version de Qt: 6.4.",
      "Version correcta. Inicializando libreria.",
      "Libreria inicializada.",
      "Lanzando ventana.",
      "Ventana iniciada.",
      "Terminando ventana.",
      "Ventana terminada: 1.",
      "Esperando notificacion de finalizacion de thread.",
      "Notificando finalizacion de thread.",
      "Notificacion de finalizacion de thread detectada.",
      "Terminando proceso. Codigo de salida: -201."};
  std::vector<std::string> got;
  for (const std::string& l : lines)
    if (std::find(order.begin(), order.end(), l) != order.end()) got.push_back(l);
  // Other log lines are filtered out first, so equality catches a listed line that is absent,
  // repeated or out of place, and new unrelated lines do not break the test.
  EXPECT_EQ(order, got);
}

}  // namespace
}  // namespace velor::updater::testing
