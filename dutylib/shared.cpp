// libvask32.so: the exports are defined in the static library with default
// visibility and linked in whole; everything else stays hidden.
#include "vask32.h"
