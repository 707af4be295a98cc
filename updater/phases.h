// The phase seam: the server exchange and the installation, which the run
// frame calls in order. Each returns 0, a run result (-200 .. -204), a
// positive Windows or WinINet number, or a negative zip code, and reaches
// the run only through the state.
//
//   From "-file:":  the run opens the archive into state->archiveFile, then
//                   Install.
//   From a server:  Connect, then Query; Update only when Query returned
//                   -202 and the run is not cancelled.
#pragma once

#include <cstdint>

#include "state.h"

namespace velor::updater {

class UpdaterPhases {
 public:
  virtual ~UpdaterPhases() = default;

  // Installs the open archive (state->archiveFile, archivePath, current):
  // -200 when everything was installed, else the first failure.
  virtual int Install(XUpdaterState* state) = 0;
  // Opens the HTTP layer and the connection to hostName:port (agent
  // "VELORUPDATER", proxy from XUPD_PROXY): 0 or the failure.
  virtual int Connect(XUpdaterState* state) = 0;
  // The QUERY exchange and the selection: -202, -201, -204, 13 or a failure.
  virtual int Query(XUpdaterState* state) = 0;
  // The UPDATE exchange for each selected component (download, quit notice,
  // install, acknowledgement): the result of the last component handled.
  virtual int Update(XUpdaterState* state) = 0;
  // Events 1 to 3 of XProgressEvent: the first body chunk (`data`,
  // `length`), a next chunk, the end of the body. 0 or the failure, which
  // stops the reading.
  virtual int Body(XUpdaterState* state, int event, const void* data, std::uint32_t length) = 0;
  // Closes the HTTP handles (first step of XUpdFree). Safe to call more
  // than once.
  virtual void Release(XUpdaterState* state) = 0;
};

}  // namespace velor::updater
