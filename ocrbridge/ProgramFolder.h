#pragma once
// Where the running bridge program lies: the folder of its executable, with the data files
// below it.

#include "foundation/UniString.h"

namespace Ostrel {

// The folder of the running executable with its trailing '/'; empty when it cannot be found.
CUniString GetDefaultDataFolder();

} // namespace Ostrel
