/*
 * Runs the updater's whole exchange, QUERY, UPDATE and acknowledgement, against a scripted local
 * server. A test queues the replies in the order the requests will come, starts XUpdRun with real
 * ServerPhases, then reads the exit code, LastRunResult, the recorded requests, updater.log and
 * the scratch tree. Replies must be queued before the run. The exit code is coarse, so the tests
 * look to LastRunResult for the exact failure. The environment and the HTTP test options belong to
 * the process, and the fixture sets them before each test and clears them after it.
 */
#include "exchange.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <set>
#include <utility>

#include "fault/fault.h"
#include "fixture.h"
#include "certs.h"
#include "server.h"
#include "tree.h"
#include "zipwriter.h"

namespace velor::updater::testing {
namespace {

using updtest::Framing;
using updtest::Reply;
using updtest::Request;
using updtest::StatusReply;

TEST(HeaderLookup, NamesMatchWholeAndIgnoringCase) {
  const std::string block =
      "HTTP/1.1 200 OK\r\nVELORUPDATERSTATUSX: -201\r\nVelorUpdaterStatus:   -202\r\n"
      "VELORUPDATERMODULE: 1|0|9|1.3|20240315|Programa\r\nVELORUPDATERMODULE:2|0|1|2|x\r\n"
      "VELORUPDATERDESC : no\r\n\r\n";
  // The longer name comes first in the block with another value, so a prefix match would give
  // -201. The blanks before the value are dropped.
  EXPECT_EQ(XHttpFindHeader(block, "VELORUPDATERSTATUS", 0).value_or("none"), "-202");
  // The index counts from 0 among the matching lines alone: 1 is the second VELORUPDATERMODULE,
  // and 2 is past the last and finds nothing.
  EXPECT_EQ(XHttpFindHeader(block, "VELORUPDATERMODULE", 1).value_or("none"), "2|0|1|2|x");
  EXPECT_FALSE(XHttpFindHeader(block, "VELORUPDATERMODULE", 2));
  EXPECT_FALSE(XHttpFindHeader(block, "VELORUPDATERDESC", 0)) << "a blank before the colon";
  OfferedModule m = ParseModuleHeader("1|0|9|1.3|20240315|Programa nuevo");
  // The fourth field splits at its dot: "1.3" becomes update 1 and sub 3.
  EXPECT_EQ(std::tuple(m.app, m.module, m.version, m.update, m.sub, m.date, m.description),
            std::tuple(1, 0, 9, 1, 3, 20240315u, std::string("Programa nuevo")));
  // Fields missing from the end read as zero, so a short line still gives a usable module.
  m = ParseModuleHeader("7|2|5");
  EXPECT_EQ(std::tuple(m.app, m.module, m.version, m.update, m.sub, m.date), std::tuple(7, 2, 5, 0, 0, 0u));
}

// Holds what a run needs: a scratch tree as the installation, a server and a recording window
// layer. ui_ is given the address of journal_, so journal_ is declared first and is destroyed
// after it.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder lies inside the scratch tree, where TmpEmpty can tell whether a run
    // left a file behind.
    tmp_ = root_("tmp/");
    std::filesystem::create_directories(tmp_);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    ::unsetenv("VELOR_PROXY_AUTH");
    // One second without data counts as a stall, which keeps the time-out tests short while
    // leaving a local server ample time to answer.
    SetHttpTestOptions({.connectTimeoutSeconds = 5, .stallSeconds = 1});
    root_.Write("navi32.bin", "old program");
  }
  void TearDown() override {
    // Options and variables outlive the fixture object, so without this the next test in the
    // process would inherit them.
    SetHttpTestOptions({});
    ::unsetenv("TMPDIR");
    ::unsetenv("VELOR_PROXY_AUTH");
  }
  // Returns the exit code of XUpdRun. An empty url means the fixture's own server. Run({}) passes
  // the server's address, -log:-1 and the default -ver, in that order; the extra arguments go
  // between the last two.
  int Run(std::vector<std::string> extra, std::string url = "") {
    std::vector<std::string> args{"-url:" + (url.empty() ? server_.Url() : url), "-log:-1"};
    bool ver = false;
    for (std::string& e : extra) {
      // The prefix is looked at before the move, since a moved-from string has no defined
      // contents.
      ver |= e.starts_with("-ver:");
      args.push_back(std::move(e));
    }
    // Version 8 is below the 9 that Offer names, so by default an offer counts as newer.
    if (!ver) args.push_back("-ver:@1|0|8|24|");
    ServerPhases phases;
    return XUpdRun(ArgsFromVector(args), testing::Setup(root_, &ui_, &phases));
  }
  // One entry replaces the installed program. The other is encrypted and goes into a folder that
  // SetUp does not create, so an install has to decrypt and to make folders.
  std::string Update() const {
    return updtest::MakeZip({{.name = "navi32.bin", .data = "new program"},
                             {.name = "datos/tabla.dat", .data = std::string(20000, 't'), .encrypt = true}});
  }
  static Reply Offer() { return StatusReply(-202, {"VELORUPDATERMODULE: 1|0|9|1|20240315|Programa"}); }
  // Gives the kind of each request in the order of arrival, so one comparison shows which steps a
  // run took.
  std::vector<std::string> Whats() const {
    std::vector<std::string> w;
    for (const Request& r : server_.Requests()) w.push_back(r.Header("VELORUPDATERWHAT"));
    return w;
  }
  // is_empty throws when the folder is missing, so this needs the tmp_ that SetUp made.
  bool TmpEmpty() const { return std::filesystem::is_empty(tmp_); }

  Scratch root_;
  std::string tmp_;
  updtest::Server server_;
  Journal journal_;
  RecordingUi ui_{&journal_};
};

TEST_F(ExchangeTest, QueryCarriesEveryComponentInListOrder) {
  server_.Push(StatusReply(-202, {"VELORUPDATERDESC: nada"}));  // no MODULE for us: nothing newer
  EXPECT_EQ(Run({"-ver:@1|0|8|24|@1|1|3|4.2|"}), 1);
  std::vector<Request> r = server_.Requests();
  // An assertion that stops the test, because the lines below index r[0].
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].line, "GET /updater/ HTTP/1.1");
  EXPECT_EQ(r[0].Header("User-Agent"), "VELORUPDATER");
  EXPECT_EQ(r[0].Header("Accept"), "*/*");
  EXPECT_EQ(r[0].Header("Pragma"), "no-cache");
  EXPECT_EQ(r[0].Header("VELORUPDATERFORMAT"), "1");
  EXPECT_EQ(r[0].Header("VELORUPDATERWHAT"), "QUERY");
  ASSERT_EQ(r[0].Count("VELORUPDATERMODULE"), 2);
  // The component named last on the command line goes out first. An update number without a
  // sub-number gets ".0": 24 is sent as 24.0, while 4.2 stays as it is.
  EXPECT_EQ(r[0].Header("VELORUPDATERMODULE", 0), "1|1|3|4.2|");
  EXPECT_EQ(r[0].Header("VELORUPDATERMODULE", 1), "1|0|8|24.0|");
  // The lines go out without a blank after the colon.
  EXPECT_NE(std::find(r[0].headers.begin(), r[0].headers.end(), "VELORUPDATERMODULE:1|1|3|4.2|"),
            r[0].headers.end());
}

// Without -auto an offer ends the run with exit code 2 and no UPDATE goes out, so one queued reply
// is enough.
TEST_F(ExchangeTest, QueryOnlyRunSelectsNothing) {
  server_.Push(Offer());
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Whats(), std::vector<std::string>{"QUERY"});
}

TEST_F(ExchangeTest, AutoRunDownloadsInstallsAndAcknowledges) {
  // The three framings end a body in different ways: by a stated length, by a last chunk or by
  // closing the connection. Each must give the same installed files.
  for (Framing framing : {Framing::kLength, Framing::kChunked, Framing::kClose}) {
    Scratch fresh;
    // The round before installed the update, so the old program is put back and the new folder
    // removed; otherwise the checks at the end could pass on leftovers.
    root_.Write("navi32.bin", "old program");
    std::filesystem::remove_all(root_("datos"));
    // A server of its own for each round keeps the request count at three, as a server records all
    // the requests it gets.
    updtest::Server server;
    server.Push(Offer());
    Reply body = StatusReply(-202, {"VELORUPDATERDESC: archivo"}, Update());
    body.framing = framing;
    server.Push(body);
    // Answers the acknowledgement. Its -201 does not alter the outcome: the run still exits with
    // 0.
    server.Push(StatusReply(-201));
    ServerPhases phases;
    int exit = XUpdRun(ArgsFromVector({"-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto"}),
                       testing::Setup(root_, &ui_, &phases));
    EXPECT_EQ(exit, 0);
    std::vector<Request> r = server.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].Header("VELORUPDATERWHAT"), "UPDATE");
    // Offer names the update as "1" with no sub-number, and it goes back to the server as 1.0.
    EXPECT_EQ(r[1].Header("VELORUPDATERMODULE"), "1|0|9|1.0|");
    EXPECT_EQ(r[2].Header("VELORUPDATERWHAT"), "ACKNOWLEGDE|-200");
    EXPECT_EQ(r[2].Header("VELORUPDATERMODULE"), "1|0|9|1.0|");
    // The acknowledgement carries its outcome and the module, nothing more.
    const std::vector<std::vector<std::string>> sent = {
        {"VELORUPDATERFORMAT", "VELORUPDATERWHAT", "VELORUPDATERMODULE"},
        {"VELORUPDATERFORMAT", "VELORUPDATERWHAT", "VELORUPDATERMODULE"},
        {"VELORUPDATERWHAT", "VELORUPDATERMODULE"}};
    // Collects the names in the order sent, so a header that is extra, missing or out of place
    // fails the comparison. The size check above keeps sent[i] in range.
    for (std::size_t i = 0; i < r.size(); ++i) {
      std::vector<std::string> names;
      for (const std::string& h : r[i].headers)
        if (h.starts_with("VELORUPDATER")) names.push_back(h.substr(0, h.find(':')));
      EXPECT_EQ(names, sent[i]) << "request " << i;
    }
    EXPECT_EQ(root_.Read("navi32.bin"), "new program");
    EXPECT_EQ(root_.Read("datos/tabla.dat"), std::string(20000, 't'));
    EXPECT_TRUE(TmpEmpty());
  }
}

// The download's file never has a name in TMPDIR where the file system
// can make a nameless one; where it refuses, a named one is unlinked at
// once. Either way the body reads back whole.
TEST_F(ExchangeTest, TheDownloadFileHasNoNameInTheTemporaryFolder) {
  for (bool refused : {false, true}) {
    fault::Scope scope;
    // EOPNOTSUPP is what open gives for O_TMPFILE on a file system without support for it. Failing
    // the first open with it forces the named file.
    if (refused) fault::FailNth(fault::Op::kOpen, 1, EOPNOTSUPP);
    XUpdaterState s;
    ServerPhases phases;
    // Body is driven by hand: 1 with the first bytes, 2 with further bytes, 3 with none to finish.
    // After the first call archiveFile must already be open.
    ASSERT_EQ(phases.Body(&s, 1, "abc", 3), 0) << refused;
    EXPECT_TRUE(TmpEmpty()) << refused;
    // readlink writes no terminator, so the buffer starts as zeros and its last byte is held back.
    char link[PATH_MAX] = {};
    ASSERT_GT(::readlink(("/proc/self/fd/" + std::to_string(s.archiveFile)).c_str(), link, sizeof link - 1), 0);
    // Checked for the nameless file alone: on Linux the link of an unlinked file still shows its
    // former name, so the refused round would find "upd" here.
    if (!refused) EXPECT_EQ(std::string(link).find(tmp_ + "upd"), std::string::npos) << link;
    ASSERT_EQ(phases.Body(&s, 2, "def", 3), 0);
    ASSERT_EQ(phases.Body(&s, 3, nullptr, 0), 0);
    char bytes[8] = {};
    // Asks for 8 bytes and must get 6, which shows that nothing follows the two pieces. pread
    // takes its own offset, so the position left by the writes does not matter.
    EXPECT_EQ(::pread(s.archiveFile, bytes, sizeof bytes, 0), 6);
    EXPECT_EQ(std::string(bytes, 6), "abcdef");
    EXPECT_TRUE(s.archiveIsDownload);
    ::close(std::exchange(s.archiveFile, -1));
  }
}

// What an UPDATE answer may go wrong with: the result, the exit code, the
// acknowledged code; the tree stays as it was.
TEST_F(ExchangeTest, FailedDownloadsAreAcknowledgedAndChangeNothing) {
  // Sends half of the body while the framing still announces the whole, so the receiver can tell
  // that the connection ended early.
  auto cut = [&](Framing f) {
    Reply r = StatusReply(-202, {}, Update());
    r.framing = f;
    r.cut = r.body.size() / 2;
    return r;
  };
  Reply stall = StatusReply(-202, {}, Update());
  // 2.5 seconds of silence against the 1 second limit from SetUp.
  stall.stallMs = 2500;
  Reply failed;
  failed.code = 500;
  failed.reason = "Internal Server Error";
  struct Case {
    const char* what;
    Reply reply;
    int exit;
    std::string ack;
  };
  // The acknowledged code shows where the UPDATE failed: a server status goes back as it came, an
  // HTTP status as its own number, a transport failure as a 12xxx code. The last body begins with
  // PK but has no zip structure, so those two letters must not be enough.
  const Case cases[] = {
      {"empty body", StatusReply(-202), 2, "ACKNOWLEGDE|-202"},
      {"body shorter than its length", cut(Framing::kLength), 4, "ACKNOWLEGDE|12030"},
      {"chunked without its last chunk", cut(Framing::kChunked), 4, "ACKNOWLEGDE|12030"},
      {"a stall", stall, 4, "ACKNOWLEGDE|12002"},
      {"server failure", StatusReply(-204), 4, "ACKNOWLEGDE|-204"},
      {"nothing newer after all", StatusReply(-201), 1, "ACKNOWLEGDE|-201"},
      {"HTTP 500", failed, 4, "ACKNOWLEGDE|500"},
      {"not an archive", StatusReply(-202, {}, "PK but not a zip"), 4, "ACKNOWLEGDE|-1"},
  };
  // The replies answer QUERY, UPDATE and acknowledgement in turn; the middle one is under test.
  for (const Case& c : cases) {
    updtest::Server server;
    server.Push(Offer());
    server.Push(c.reply);
    server.Push(StatusReply(-201));
    const Tree before = Snapshot(root_.path());
    ServerPhases phases;
    // Called without the -log argument that Run adds, so no updater.log appears and the two
    // snapshots can be compared whole.
    int exit = XUpdRun(ArgsFromVector({"-url:" + server.Url(), "-ver:@1|0|8|24|", "-auto"}),
                       testing::Setup(root_, &ui_, &phases));
    EXPECT_EQ(exit, c.exit) << c.what;
    std::vector<Request> r = server.Requests();
    ASSERT_EQ(r.size(), 3u) << c.what;
    EXPECT_EQ(r[2].Header("VELORUPDATERWHAT"), c.ack) << c.what;
    EXPECT_EQ(Snapshot(root_.path()), before) << c.what;
    EXPECT_TRUE(TmpEmpty()) << c.what;
  }
}

// An UPDATE answer whose head never ends is no answer: one that the
// connection cuts inside its head is a connection cut short, one whose
// lines keep coming slowly ends at the receive time-out that the log
// names. Either way the run fails with the code, logged and acknowledged,
// and nothing changes.
TEST_F(ExchangeTest, HeadCutOrTooSlowIsATransportFailure) {
  Reply cut;
  // The blank line that ends a head is missing. The -202 inside must therefore not be taken as a
  // status, though its own line is complete.
  cut.raw = "HTTP/1.1 200 OK\r\nVELORUPDATERSTATUS: -202\r\n";
  Reply slow = StatusReply(-202, {"VELORUPDATERDESC: despacio"}, Update());
  // The filler lines make the head long. Each gap of 400 ms is shorter than the 1 second limit, so
  // a timer that restarted with every line would never end this transfer.
  for (int i = 0; i < 8; ++i) slow.headers.push_back("X-Relleno-" + std::to_string(i) + ": " + std::string(40, 'r'));
  slow.headLineMs = 400;  // the whole head would take 4.4 s; the time-out is 1 s
  struct Case {
    const char* what;
    Reply reply;
    int code;
  };
  const Case cases[] = {{"cut inside the head", cut, 12030}, {"a head trickling in", slow, 12002}};
  for (const Case& c : cases) {
    updtest::Server server;
    server.Push(Offer());
    server.Push(c.reply);
    server.Push(StatusReply(-201));
    Tree before = Snapshot(root_.path());
    // The run writes the log into the tree, so the log is left out of both snapshots.
    before.erase("updater.log");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"-auto"}, server.Url()), 4) << c.what;
    // Ending before the 4.4 seconds shows that the run gave up during the head and did not wait
    // for all of it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4400)) << c.what;
    EXPECT_EQ(LastRunResult(), c.code) << c.what;
    std::vector<Request> r = server.Requests();
    ASSERT_EQ(r.size(), 3u) << c.what;
    EXPECT_EQ(r[2].Header("VELORUPDATERWHAT"), "ACKNOWLEGDE|" + std::to_string(c.code)) << c.what;
    std::string log = root_.Read("updater.log");
    EXPECT_NE(log.find("Timeout de peticion: 1 segundos."), std::string::npos) << c.what;
    EXPECT_NE(log.find("Error de internet. Codigo: " + std::to_string(c.code) + "."), std::string::npos)
        << c.what;
    // The first and last positions are equal when the text does not occur twice, so the UPDATE's
    // unfinished head added no status line of its own.
    EXPECT_EQ(log.find("Status: -202."), log.rfind("Status: -202.")) << "only the QUERY's status";
    Tree after = Snapshot(root_.path());
    after.erase("updater.log");
    EXPECT_EQ(after, before) << c.what;
    EXPECT_TRUE(TmpEmpty()) << c.what;
  }
}

// An answer without a status line (HTTP/0.9, which curl refuses) is an
// invalid server response, wherever it comes; a redirect to a scheme the
// run does not follow stays a refused redirect.
TEST_F(ExchangeTest, AnswerThatIsNoHttpIsAnInvalidResponse) {
  // The text looks like an offer with the start of an archive, but no status line precedes it, so
  // none of it may be believed.
  Reply nine;
  nine.raw = "VELORUPDATERSTATUS: -202\r\n\r\nPK";
  nine.close = true;
  Reply away;
  away.code = 302;
  away.reason = "Found";
  away.headers = {"Location: ftp://127.0.0.1/updater/"};
  struct Case {
    const char* what;
    // One reply for each request the run gets to make: a QUERY that fails ends the run with
    // nothing to acknowledge, while a failed UPDATE needs a third reply.
    std::vector<Reply> replies;
    int code;
  };
  const Case cases[] = {
      {"QUERY answered in HTTP/0.9", {nine}, 12152},
      {"UPDATE answered in HTTP/0.9", {Offer(), nine, StatusReply(-201)}, 12152},
      {"redirected to ftp", {away}, 12040},
  };
  for (const Case& c : cases) {
    updtest::Server server;
    for (const Reply& r : c.replies) server.Push(r);
    EXPECT_EQ(Run({"-auto"}, server.Url()), 4) << c.what;
    EXPECT_EQ(LastRunResult(), c.code) << c.what;
    std::string log = root_.Read("updater.log");
    EXPECT_NE(log.find("Error de internet. Codigo: " + std::to_string(c.code) + "."), std::string::npos)
        << c.what;
    // More than one reply marks the UPDATE case, the one case here that ends with an
    // acknowledgement.
    if (c.replies.size() > 1)
      EXPECT_EQ(server.Requests().back().Header("VELORUPDATERWHAT"), "ACKNOWLEGDE|12152") << c.what;
  }
}

TEST_F(ExchangeTest, BadStatusKeepsTheBodyInTheErrorFile) {
  struct Case {
    std::vector<std::string> headers;
    int exit;
    bool errorFile;
  };
  // The body is kept when no usable status is found: missing, empty, unknown, or under a name that
  // does not match exactly. -200 is the code the run itself acknowledges with and is no valid
  // answer to a QUERY. -201, -203 and -204 are understood, so they leave no file whether the run
  // fails or not.
  const Case cases[] = {
      {{}, 4, true},
      {{"VELORUPDATERSTATUS: -300"}, 4, true},
      {{"VELORUPDATERSTATUS: -200"}, 4, true},
      {{"VELORUPDATERSTATUS:"}, 4, true},
      {{"VELORUPDATERSTATUSX: -201"}, 4, true},
      {{"VELORUPDATERSTATUS : -201"}, 4, true},
      {{"VELORUPDATERSTATUS:    -201"}, 1, false},
      {{"VELORUPDATERSTATUS: -203"}, 4, false},
      {{"VELORUPDATERSTATUS: -204"}, 4, false},
  };
  for (const Case& c : cases) {
    // A file left by the case before would make the existence check pass wrongly.
    std::filesystem::remove(root_("updaterq.err"));
    Reply r;
    r.headers = c.headers;
    r.body = "<html>answer</html>";
    server_.Push(r);
    EXPECT_EQ(Run({}), c.exit) << (c.headers.empty() ? "none" : c.headers[0]);
    EXPECT_EQ(std::filesystem::exists(root_("updaterq.err")), c.errorFile);
    if (c.errorFile) {
      EXPECT_EQ(root_.Read("updaterq.err"), "<html>answer</html>");
    }
  }
}

TEST_F(ExchangeTest, HttpStatusesEndTheRun) {
  // 204 is a success in HTTP but still ends the run as a failure. 401 is reported as 5, since
  // there are neither credentials nor a window to ask for them.
  for (int code : {404, 204, 401}) {
    Reply r;
    r.code = code;
    r.reason = "X";
    if (code == 401) r.headers = {"WWW-Authenticate: Basic realm=\"upd\""};
    server_.Push(r);
    EXPECT_EQ(Run({}), 4) << code;
    EXPECT_EQ(LastRunResult(), code == 401 ? 5 : code);
  }
}

// An HTTP status that ends an UPDATE is reported with its own text, as on
// a QUERY: the acknowledgement that follows does not lose it.
TEST_F(ExchangeTest, UpdateStatusKeepsItsTextPastTheAcknowledgement) {
  for (int code : {400, 403, 404, 410, 500, 502, 503}) {
    updtest::Server server;
    Reply refused;
    refused.code = code;
    // Differs from the expected log text, which is built from the number: 503 gives "Estado HTTP
    // 503."
    refused.reason = "No";
    server.Push(Offer());
    server.Push(refused);
    server.Push(StatusReply(-201));
    EXPECT_EQ(Run({"-auto"}, server.Url()), 4) << code;
    EXPECT_EQ(LastRunResult(), code);
    const std::string c = std::to_string(code);
    EXPECT_EQ(server.Requests().back().Header("VELORUPDATERWHAT"), "ACKNOWLEGDE|" + c);
    EXPECT_NE(root_.Read("updater.log").find("Codigo: " + c + ". Estado HTTP " + c + ".\r\n"),
              std::string::npos)
        << code;
  }
}

// A redirect that the transfer follows is logged with where it goes (at
// level 7, and without the credentials its address may carry).
TEST_F(ExchangeTest, FollowedRedirectsAreLogged) {
  auto moved = [&](int code, const std::string& to) {
    Reply r;
    r.code = code;
    r.reason = "Moved";
    r.headers = {"Location: " + to};
    return r;
  };
  const std::string at = "127.0.0.1:" + std::to_string(server_.port());
  server_.Push(moved(302, server_.Url("/otra/")));
  server_.Push(moved(301, "http://ana:s3creto@" + at + "/final/"));
  server_.Push(StatusReply(-201));
  EXPECT_EQ(Run({}), 1);
  std::vector<Request> r = server_.Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].line, "GET /final/ HTTP/1.1");
  const std::string log = root_.Read("updater.log");
  // The line end is part of the search, so nothing may follow the address.
  const std::size_t first = log.find("Redirigiendo peticion: http://" + at + "/otra/\r\n");
  const std::size_t second = log.find("Redirigiendo peticion: http://" + at + "/final/\r\n");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_EQ(log.find("s3creto"), std::string::npos);
  EXPECT_EQ(log.find("Redirigiendo", second + 1), std::string::npos) << "one line a redirect";
  // Steps back to the line break before the first redirect and takes the next character, the level
  // that opens the line. On the very first line rfind gives npos, and adding 1 wraps to 0, the
  // start of the log.
  EXPECT_EQ(log.substr(log.rfind('\n', first) + 1, 1), "7");
}

// A full disk while the download is written, the backup is written or an
// entry is staged (every write from some point on fails with ENOSPC):
// each failure is 112 with its text, the server is told 112, and the tree
// is as it was.
TEST_F(ExchangeTest, AFullDiskAnywhereIs112AndTheServerIsToldSo) {
  // With both files already present, the backup and the install each have two files to handle.
  root_.Write("datos/tabla.dat", "old table");
  const Tree before = Snapshot(root_.path());
  std::set<std::string> seen;  // the steps whose writes failed
  // Each step is known by the log line that its failed write leaves.
  const std::pair<const char*, const char*> steps[] = {
      {"download", "Error escribiendo en archivo. Codigo: 112.\r\n"},
      {"backup", "fd_write_file_func: Error. Codigo: 112.\r\n"},
      {"staging", "Error escribiendo archivo. Codigo: 112.\r\n"}};
  int exit = 4;
  // Each round moves the first failing write one further on. Once nth is past the last write the
  // run succeeds and the loop ends; the limit of 100 stops a run that never does.
  for (int nth = 1; nth < 100 && exit != 0; ++nth) {
    updtest::Server server;
    server.Push(Offer());
    server.Push(StatusReply(-202, {}, Update()));
    server.Push(StatusReply(-201));
    fault::Scope scope;
    fault::FailNth(fault::Op::kWrite, nth, ENOSPC, 0);
    exit = Run({"-auto", "-backup"}, server.Url());
    // A successful run has changed the tree, so the checks below hold for failed rounds alone.
    if (exit == 0) break;
    const std::string log = root_.Read("updater.log");
    EXPECT_EQ(LastRunResult(), 112) << "write " << nth << "\n" << log;
    EXPECT_EQ(server.Requests().back().Header("VELORUPDATERWHAT"), "ACKNOWLEGDE|112") << nth;
    EXPECT_NE(log.find("Codigo: 112. No hay suficiente espacio en el disco.\r\n"), std::string::npos) << nth;
    // 28 is ENOSPC on Linux. The raw number must not reach the log in place of 112, nor may a
    // general -1.
    for (const char* unmapped : {"Codigo: 28.", "Codigo: -1."})
      EXPECT_EQ(log.find(unmapped), std::string::npos) << nth << ": " << unmapped;
    for (const auto& [step, text] : steps)
      if (log.find(text) != std::string::npos) seen.insert(step);
    // A backup written whole holds the files as they still are.
    Tree after = Snapshot(root_.path());
    after.erase("updater.log");
    // The backup is named after the installed version, 1|0|8|24. Erasing a name that is not there
    // does nothing, so early rounds need no special case.
    after.erase("1_0_8_24.zip");
    EXPECT_EQ(after, before) << "write " << nth;
  }
  EXPECT_EQ(exit, 0) << "past the last write the update installs";
  // Shows that the sweep really hit all three steps and did not pass by missing one.
  EXPECT_EQ(seen, (std::set<std::string>{"backup", "download", "staging"}));
}

// A temporary folder that cannot take the download is said once, naming
// it, and the run ends with its code.
TEST_F(ExchangeTest, AMissingTemporaryFolderIsOneLineNamingIt) {
  ::setenv("TMPDIR", root_("no/hay").c_str(), 1);
  // The QUERY still succeeds, as the folder is first needed when the UPDATE's body arrives.
  server_.Push(Offer());
  server_.Push(StatusReply(-202, {}, Update()));
  server_.Push(StatusReply(-201));
  EXPECT_EQ(Run({"-auto"}), 4);
  // This 2 is the result code for the missing folder, not the exit code 2 of an offer left
  // uninstalled; the exit code here is 4.
  EXPECT_EQ(LastRunResult(), 2);
  EXPECT_EQ(server_.Requests().back().Header("VELORUPDATERWHAT"), "ACKNOWLEGDE|2");
  const std::string log = root_.Read("updater.log");
  const std::string line = "Error abriendo archivo temporal en \"" + root_("no/hay/") + "\". Codigo: 2.\r\n";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find("Error abriendo archivo temporal", log.find(line) + 1), std::string::npos) << log;
}

TEST_F(ExchangeTest, ProxyAuthenticationFromTheEnvironment) {
  Reply challenge;
  challenge.code = 407;
  challenge.reason = "Proxy Authentication Required";
  challenge.headers = {"Proxy-Authenticate: Basic realm=\"proxy\""};
  // The fixture's server plays the proxy. The host in the URL is never contacted, because the
  // client hands the full URL to the proxy.
  const std::string proxy = "-proxy:127.0.0.1:" + std::to_string(server_.port());
  const std::string url = "http://upd.example/updater/";

  server_.Push(challenge);
  EXPECT_EQ(Run({proxy}, url), 4);
  EXPECT_EQ(LastRunResult(), 5) << "no credentials and no window";

  ::setenv("VELOR_PROXY_AUTH", "ana:s3creto", 1);
  server_.Push(challenge);
  server_.Push(StatusReply(-201));
  EXPECT_EQ(Run({proxy, "-log"}, url), 1);
  std::vector<Request> r = server_.Requests();
  // The server keeps requests across runs: r[0] is from the run without credentials, r[1] and r[2]
  // are this run's two, before and after the 407.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].line, "GET http://upd.example/updater/ HTTP/1.1");
  EXPECT_EQ(r[2].Header("Proxy-Authorization"), "Basic YW5hOnMzY3JldG8=");
  std::string log = root_.Read("updater.log");
  EXPECT_NE(log.find("Usando autenticacion de proxy [VELOR_PROXY_AUTH:ana]"), std::string::npos);
  EXPECT_EQ(log.find("s3creto"), std::string::npos);

  // Two challenges are enough: the second refuses the credentials, and the run must end there and
  // not try them again.
  server_.Push(challenge);
  server_.Push(challenge);
  EXPECT_EQ(Run({proxy}, url), 4);
  EXPECT_EQ(LastRunResult(), 5) << "refused after the attempt";
}

TEST_F(ExchangeTest, HttpsIsAlwaysVerified) {
  updtest::TestAuthority ca;
  root_.Write("ca.pem", ca.authority().cert);
  // Replaces the options from SetUp as a whole, so the connection limit is given again. The test
  // authority becomes the trusted root.
  SetHttpTestOptions({.connectTimeoutSeconds = 5, .stallSeconds = 2, .caFile = root_("ca.pem")});
  struct Case {
    updtest::CertKind kind;
    int result;
  };
  const Case cases[] = {{updtest::CertKind::kGood, kResultNoUpdates},
                        {updtest::CertKind::kExpired, 12037},
                        {updtest::CertKind::kWrongHost, 12038},
                        {updtest::CertKind::kSelfSigned, 12045}};
  for (const Case& c : cases) {
    updtest::Server tls(ca.Issue(c.kind));
    // The answer waits in every case, so a bad certificate that was accepted would show up as
    // kResultNoUpdates.
    tls.Push(StatusReply(-201));
    Run({}, tls.Url());
    EXPECT_EQ(LastRunResult(), c.result) << static_cast<int>(c.kind);
  }
  // A redirect from https to http is refused; from https to https followed.
  updtest::Server tls(ca.Issue(updtest::CertKind::kGood));
  Reply down;
  down.code = 302;
  down.reason = "Found";
  down.headers = {"Location: " + server_.Url("/plain/")};
  tls.Push(down);
  Run({}, tls.Url());
  EXPECT_EQ(LastRunResult(), 12040);
  // The refusal comes before any plain request is sent, not after one was answered.
  EXPECT_TRUE(server_.Requests().empty());
  Reply along = down;
  along.headers = {"Location: " + tls.Url("/moved/")};
  tls.Push(along);
  tls.Push(StatusReply(-201));
  Run({}, tls.Url());
  EXPECT_EQ(LastRunResult(), kResultNoUpdates);
  EXPECT_EQ(tls.Requests().back().line, "GET /moved/ HTTP/1.1");
}

// The prompts of a run with windows, answered from a script; no boxes.
class PromptUi : public RecordingUi {
 public:
  explicit PromptUi(Journal* j) : RecordingUi(j) {}
  std::deque<bool> certificate;
  int passwords = 0, certificates = 0;
  // Takes the scripted answers from the front; when none are left it declines, so an unexpected
  // prompt cannot keep a run going.
  bool CertificatePrompt(XUpdaterState*, std::uint32_t) override {
    ++certificates;
    bool go = !certificate.empty() && certificate.front();
    if (!certificate.empty()) certificate.pop_front();
    return go;
  }
  // Gives the same credentials each time and counts the calls, so a server that keeps refusing
  // shows how many attempts are allowed.
  bool PasswordPrompt(XUpdaterState*, bool, std::string* user, std::string* password) override {
    ++passwords;
    *user = "ana";
    *password = "cl4ve";
    return true;
  }
  int MessageBox(XUpdaterState*, std::string_view, std::string_view, unsigned) override { return 0; }
  void ReportBox(XUpdaterState*, const std::string&, ReportIcon) override {}
};

TEST_F(ExchangeTest, PromptsOfARunWithWindows) {
  updtest::TestAuthority ca;
  root_.Write("ca.pem", ca.authority().cert);
  SetHttpTestOptions({.connectTimeoutSeconds = 5, .stallSeconds = 2, .caFile = root_("ca.pem")});
  PromptUi ui(&journal_);
  // Like Run, but with windows and the scripted prompts, and it returns the result code in place
  // of the exit code.
  auto run = [&](const std::string& url, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"-url:" + url, "-ver:@1|0|8|24|", "-ui", "-log"};
    for (std::string& e : extra) args.push_back(e);
    ServerPhases phases;
    XUpdRun(ArgsFromVector(args), testing::Setup(root_, &ui, &phases));
    return LastRunResult();
  };
  {
    // A certificate error: retry verifies again; cancel ends the run.
    updtest::Server tls(ca.Issue(updtest::CertKind::kExpired));
    // The first answer retries, the same expired certificate fails again, and the second answer
    // cancels: two prompts. No reply is queued, as no request gets past the handshake.
    ui.certificate = {true, false};
    EXPECT_EQ(run(tls.Url()), kCodeCancelled);
    EXPECT_EQ(ui.certificates, 2);
  }
  // A server password: sent with the next request, never to another host,
  // never logged; two refusals end the run with 5.
  Reply challenge;
  challenge.code = 401;
  challenge.reason = "Unauthorized";
  challenge.headers = {"WWW-Authenticate: Basic realm=\"upd\""};
  updtest::Server other;
  Reply away;
  away.code = 302;
  away.reason = "Found";
  // Both the host name and the port differ from the first server's, so the password must not
  // travel along.
  away.headers = {"Location: http://localhost:" + std::to_string(other.port()) + "/otro/"};
  other.Push(StatusReply(-201));
  server_.Push(challenge);
  server_.Push(away);
  EXPECT_EQ(run(server_.Url()), kResultNoUpdates);
  EXPECT_EQ(ui.passwords, 1);
  std::vector<Request> r = server_.Requests();
  // The first request goes without a password and gets the 401; the second carries it and is
  // redirected.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].Header("Authorization"), "Basic YW5hOmNsNHZl");
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(other.Requests()[0].Count("Authorization"), 0);
  EXPECT_EQ(root_.Read("updater.log").find("cl4ve"), std::string::npos);

  ui.passwords = 0;
  // The first 401 answers a request without a password, the next two refuse the one given: three
  // replies, two prompts.
  for (int i = 0; i < 3; ++i) server_.Push(challenge);
  EXPECT_EQ(run(server_.Url()), 5);
  EXPECT_EQ(ui.passwords, 2);
}

TEST_F(ExchangeTest, NoServerListening) {
  // Borrows a port from a server that is gone by the end of the block, so the connection finds no
  // listener there.
  int port;
  {
    updtest::Server gone;
    port = gone.port();
  }
  EXPECT_EQ(Run({}, "http://127.0.0.1:" + std::to_string(port) + "/"), 4);
  EXPECT_EQ(LastRunResult(), 12029);
}

}  // namespace
}  // namespace velor::updater::testing
