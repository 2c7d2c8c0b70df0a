#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A folder under the system's temporary directory, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    // Writes `text` to a file below the folder, creating its parent folders.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path _path;
};

}  // namespace testing_support
