// The exchange with the update server: QUERY, the selection, UPDATE with its
// download and installation, the acknowledgement of every outcome. All
// requests are GETs whose data travel in private headers:
//
//   request   VELORUPDATERFORMAT:1 (QUERY and UPDATE only)
//             VELORUPDATERWHAT:QUERY | UPDATE | ACKNOWLEGDE|<result>
//             VELORUPDATERMODULE:<app>|<module>|<version>|<update>.<sub>|
//   answer    VELORUPDATERSTATUS: -204 .. -201 (else 13 and an error file)
//             VELORUPDATERDESC: text (logged)
//             VELORUPDATERMODULE: app|module|version|update[.sub]|yyyymmdd|text
//
// The protocol authenticates nothing: offered versions are taken as they
// come; over plain http anyone between can answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http.h"
#include "phases.h"
#include "state.h"

namespace velor::updater {

// The n-th (from 0) line of `block` whose name (the text before its first
// ':') equals `name` ignoring ASCII case; its value after the ':' with
// leading blanks skipped.
std::optional<std::string_view> XHttpFindHeader(std::string_view block, std::string_view name, int n);

// A server's VELORUPDATERMODULE value; fields that are missing stay 0 / empty.
struct OfferedModule {
  std::int32_t app = 0, module = 0, version = 0, update = 0, sub = 0;
  std::uint32_t date = 0;
  std::string description;  // at most 255 bytes
};
OfferedModule ParseModuleHeader(std::string_view value);

// The status of an answer's head: true with *status in -204 .. -201.
// False, logging why, for a missing or other value.
bool ReadStatus(std::string_view block, int* status);

// Marks the first component of the list with the offer's app and module
// that is not yet available (the offered version, date, description).
// False when none matches.
bool ApplyOffer(XUpdaterState* state, const OfferedModule& offer);

// The phases of a run against the update server.
class ServerPhases : public UpdaterPhases {
 public:
  int Install(XUpdaterState* state) override;
  int Connect(XUpdaterState* state) override;
  int Query(XUpdaterState* state) override;
  int Update(XUpdaterState* state) override;
  // Events 1-3: the download goes into a temporary file (mkstemp "upd" in
  // $TMPDIR, unlinked at once, so nothing is left behind), the pieces
  // gathered into writes of 64 KiB; event 3 writes the rest.
  int Body(XUpdaterState* state, int event, const void* data, std::uint32_t length) override;
  void Release(XUpdaterState* state) override;

 private:
  int UpdateOne(XUpdaterState* state, XComponent* c);
  void Acknowledge(XUpdaterState* state, const XComponent* c, int result);
  // Sends one request: the format when asked, `what`, and the MODULE lines
  // (`one`'s offered version, or every component's installed one). 0 or
  // the failure.
  int Request(XUpdaterState* state, const std::string& what, const XComponent* one, bool withFormat);
  // A QUERY or UPDATE request (with the format) and its answer's status
  // (*answered set once it was answered): the accepted status, or 13 for a
  // bad one, whose head is logged and body kept in `errorFile`. Else the
  // failure.
  int Ask(XUpdaterState* state, const std::string& what, const XComponent* one,
          const char* errorFile, bool* answered);
  void AddModule(const XComponent& c, bool offered);
  int CreateTempFile(XUpdaterState* state);
  // Writes into the temporary file: 0 or the failure (logged).
  int WriteArchive(XUpdaterState* state, const char* data, std::size_t length);

  static constexpr std::size_t kArchiveBlock = 65536;
  HttpClient http_;
  std::vector<char> unwritten_;  // body bytes not yet in the temporary file
};

}  // namespace velor::updater
