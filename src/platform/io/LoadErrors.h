#pragma once

#include <string>
#include <vector>

namespace platform {

// One problem in authored data: the file (relative to the assets folder), the JSON pointer of the
// offending value and what is wrong with it.
struct LoadError {
    std::string file;
    std::string path;
    std::string reason;

    // "scenes/level03.json: /objects/4/components/0/_trajectory: unknown value 'Jump'; ..."
    std::string Format() const;
};

class LoadErrors {
public:
    void Add(std::string file, std::string path, std::string reason);
    bool Empty() const { return _errors.empty(); }
    std::size_t Count() const { return _errors.size(); }
    const std::vector<LoadError>& All() const { return _errors; }
    void Append(const LoadErrors& other);
    // One error a line.
    std::string Format() const;

private:
    std::vector<LoadError> _errors;
};

}  // namespace platform
