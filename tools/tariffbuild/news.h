// The shipment's news file: "noticia.new" beside the source (UTF-8) is
// written into the data directory in the OEM code page, as shipments carry it.
#pragma once

#include <string>

namespace velor::tariffbuild {

inline constexpr const char* kNewsFileName = "noticia.new";

// Copies `source_dir`/noticia.new into `out`/noticia.new converted to code
// page 850; does nothing when the source has none. Raises BuildError when
// the copy fails.
void WriteNews(const std::string& source_dir, const std::string& out);

}  // namespace velor::tariffbuild
