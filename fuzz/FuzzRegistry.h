#pragma once

#include <map>
#include <string>

#include "fuzz/FuzzTarget.h"

namespace fuzz {

// Every target of the replay build by name.
std::map<std::string, Entry>& Targets();

}  // namespace fuzz
