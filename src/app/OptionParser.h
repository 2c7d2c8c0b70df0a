#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

// Reads a command's arguments against the table of options the command set up: each option is its
// name, whether a value follows it, and what to do with it. The handlers check and store the
// values; they throw UsageError for a wrong one. Parse throws UsageError for an unknown option and
// for a value that is missing.
class OptionParser {
public:
    // Handlers get the option's name, for their messages, and its value.
    using ValueHandler = std::function<void(const std::string& option, const std::string& value)>;
    using FlagHandler = std::function<void(const std::string& option)>;
    using PositionalHandler = std::function<void(const std::string& argument)>;

    // "--scene 2": the next argument is the value, whatever it looks like.
    void AddValue(std::string name, ValueHandler handler);
    // "--fullscreen": nothing follows.
    void AddFlag(std::string name, FlagHandler handler);
    // Arguments that do not start with "--" go to `handler`; without one they are unknown options.
    void AcceptPositional(PositionalHandler handler);

    // Handles `args` in order.
    void Parse(const std::vector<std::string>& args) const;

private:
    struct Option {
        std::string name;
        ValueHandler value;  // set for an option that takes a value
        FlagHandler flag;    // set for one that does not
    };

    const Option* Find(const std::string& name) const;

    std::vector<Option> _options;
    PositionalHandler _positional;
};

}  // namespace app
