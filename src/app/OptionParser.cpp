/*
 * Matches arguments against a table filled beforehand and runs the handler registered for each.
 * The Add methods store an entry with one of its two handlers set, and Parse walks the arguments
 * left to right, looking each up with Find. Handlers run as they are met, so those before a bad
 * argument have already taken effect when Parse throws.
 */
#include "app/OptionParser.h"

#include <utility>

#include "app/UsageError.h"

namespace app {

void OptionParser::AddValue(std::string name, ValueHandler handler) {
    _options.push_back({std::move(name), std::move(handler), nullptr});
}

void OptionParser::AddFlag(std::string name, FlagHandler handler) {
    _options.push_back({std::move(name), nullptr, std::move(handler)});
}

void OptionParser::AcceptPositional(PositionalHandler handler) {
    _positional = std::move(handler);
}

// The first match wins: a name added twice keeps its first handler.
const OptionParser::Option* OptionParser::Find(const std::string& name) const {
    for (const Option& option : _options) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

void OptionParser::Parse(const std::vector<std::string>& args) const {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Option* option = Find(arg);
        if (option == nullptr) {
            if (_positional && !arg.starts_with("--")) {
                _positional(arg);
                continue;
            }
            throw UsageError{"unknown option '" + arg + "'"};
        }
        if (option->flag) {
            option->flag(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            throw UsageError{arg + " needs a value"};
        }
        // Stepping `i` here keeps the value from being read as an option: in "--input --trace",
        // "--trace" is the file.
        option->value(arg, args[++i]);
    }
}

}  // namespace app
