// What the updater's tests share: a scratch folder, recording fakes of the
// UI and phase seams writing into one journal (so that the order across
// both shows), and a run of XUpdRun over them.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "init.h"
#include "phases.h"
#include "run.h"
#include "ui.h"
#include "ui/dialogs.h"

namespace velor::updater::testing {

// A fresh folder (path ends in '/') in `parent`, removed with its contents
// at the end.
class Scratch {
 public:
  explicit Scratch(const std::string& parent = "/tmp/") {
    std::string pattern = parent + "updater_test_XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
  }
  ~Scratch() { std::filesystem::remove_all(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string operator()(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

using Journal = std::vector<std::string>;

// The UI seam, recording. Boxes go to the installed platform (the headless
// one in tests), so that scripted answers decide them.
class RecordingUi : public UpdaterUi {
 public:
  explicit RecordingUi(Journal* journal) : journal_(journal) {}
  bool init_succeeds = true;
  std::string report_text;
  ReportIcon report_icon = ReportIcon::kInformation;
  int reports = 0;

  bool Init(XUpdaterState*) override {
    journal_->push_back("ui init");
    return init_succeeds;
  }
  int ProgressStart(XUpdaterState* s) override {
    journal_->push_back(s->Has(XUPD_PROGRESS) ? "progress start" : "progress start (none)");
    return 0;
  }
  void ProgressStop(XUpdaterState* s) override {
    journal_->push_back("progress stop");
    s->Clear(XUPD_PROGRESS);
  }
  void ProgressEvent(XUpdaterState*, int event, const char* text, std::uint32_t value) override {
    journal_->push_back("event " + std::to_string(event) + " " + (text ? text : "") +
                        std::to_string(value));
  }
  int MessageBox(XUpdaterState*, std::string_view text, std::string_view caption,
                 unsigned type) override {
    return ui::MessageBox(text, caption, type);
  }
  bool SelectComponents(XUpdaterState*) override { return false; }
  bool CertificatePrompt(XUpdaterState*, std::uint32_t) override { return false; }
  bool PasswordPrompt(XUpdaterState*, bool, std::string*, std::string*) override {
    return false;
  }
  void ReportBox(XUpdaterState*, const std::string& text, ReportIcon icon) override;
  void Release(XUpdaterState*) override { journal_->push_back("ui release"); }

 private:
  Journal* journal_;
};

// The phase seam, recording; each phase returns what the test set.
class RecordingPhases : public UpdaterPhases {
 public:
  explicit RecordingPhases(Journal* journal) : journal_(journal) {}
  std::map<std::string, int> results{
      {"install", kResultUpdated}, {"connect", 0}, {"query", kResultNoUpdates},
      {"update", kResultUpdated}};
  // Runs inside a phase, before it returns (a cancel, a status, ...).
  std::map<std::string, std::function<void(XUpdaterState*)>> during;

  int Install(XUpdaterState* s) override { return Phase("install", s); }
  int Connect(XUpdaterState* s) override { return Phase("connect", s); }
  int Query(XUpdaterState* s) override { return Phase("query", s); }
  int Update(XUpdaterState* s) override { return Phase("update", s); }
  int Body(XUpdaterState*, int event, const void*, std::uint32_t length) override {
    journal_->push_back("body " + std::to_string(event) + " " + std::to_string(length));
    return body_result;
  }
  void Release(XUpdaterState*) override { journal_->push_back("phases release"); }
  int body_result = 0;

 private:
  int Phase(const std::string& name, XUpdaterState* s) {
    journal_->push_back(name);
    if (auto d = during.find(name); d != during.end()) d->second(s);
    return results[name];
  }
  Journal* journal_;
};

// The set-up of a run over the fakes, rooted in `root` (as the program's
// folder), with the default server "https://server.example/updater/".
inline InitSetup Setup(const Scratch& root, UpdaterUi* ui, UpdaterPhases* phases) {
  InitSetup setup;
  setup.defaultUrl = "https://server.example/updater/";
  setup.programFolder = root.path();
  setup.ui = ui;
  setup.phases = phases;
  return setup;
}

}  // namespace velor::updater::testing
