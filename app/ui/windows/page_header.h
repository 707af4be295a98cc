// The column header over a page of description lines (the texts and the
// search-result windows): "Código" and "Descripción", titles only.
#pragma once

#include "ui/controls/new_header.h"

namespace velor::navi {

// Sections "Código" (60) and "Descripción" (80), not resizable; every
// change of the active section is refused, so none is ever drawn pressed.
void SetUpDescriptionHeader(TNewHeader& header);

}  // namespace velor::navi
