#pragma once

#include <string>
#include <vector>

namespace app {

// `stillshot roll-look SCENE [--seed N] [--assets DIR] [OBJECT PATH...]`: rolls a random look for
// every character customizer of a scene file (or those on the named objects) and stores it in the
// file as authored data. Returns the exit status; throws UsageError for bad arguments.
int RollLookCommand(const std::vector<std::string>& args);

extern const char* const RollLookHelp;

}  // namespace app
