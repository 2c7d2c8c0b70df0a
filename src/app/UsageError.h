#pragma once

#include <string>

namespace app {

// A wrong command line: the message is printed on one line and the program exits with status 2.
struct UsageError {
    std::string message;
};

}  // namespace app
