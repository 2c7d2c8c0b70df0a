/*
 * Gathers load problems in the order they are added and renders them as text.
 */
#include "platform/io/LoadErrors.h"

namespace platform {

std::string LoadError::Format() const {
    std::string text = file;
    // With an empty path the text is just `file: reason`, without a blank middle part.
    if (!path.empty()) {
        text += ": " + path;
    }
    return text + ": " + reason;
}

void LoadErrors::Add(std::string file, std::string path, std::string reason) {
    _errors.push_back({std::move(file), std::move(path), std::move(reason)});
}

void LoadErrors::Append(const LoadErrors& other) {
    _errors.insert(_errors.end(), other._errors.begin(), other._errors.end());
}

std::string LoadErrors::Format() const {
    std::string text;
    for (const LoadError& error : _errors) {
        text += error.Format() + "\n";
    }
    return text;
}

}  // namespace platform
