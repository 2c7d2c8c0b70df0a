/*
 * Loads a regular file into a string or byte vector through POSIX calls. Both overloads share one
 * template, which opens the file, sizes the buffer from fstat and has ReadAll fill it. The
 * buffer's contents count only when the result is Read.
 */
#include "platform/io/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Closes the descriptor however the read ends.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& file) : _descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return _descriptor; }

private:
    int _descriptor;
};

bool ReadAll(int descriptor, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, data + done, size - done);
        // A signal before any byte arrived is no failure; the same range is asked for again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended short of the size asked for; looping on might never finish.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

template <class Bytes>
FileRead Read(const std::filesystem::path& file, Bytes& out) {
    const OpenFile open(file);
    if (open.Descriptor() < 0) {
        std::error_code code;
        // A file without read permission still shows as regular here, while an absent one does
        // not.
        return std::filesystem::is_regular_file(file, code) ? FileRead::Unreadable : FileRead::Missing;
    }
    struct stat status {};
    if (::fstat(open.Descriptor(), &status) != 0) {
        return FileRead::Unreadable;
    }
    // A directory opens read-only without error, so it is turned away here.
    if (!S_ISREG(status.st_mode)) {
        return FileRead::Missing;
    }
    out.resize(static_cast<std::size_t>(status.st_size));
    return ReadAll(open.Descriptor(), reinterpret_cast<char*>(out.data()), out.size()) ? FileRead::Read
                                                                                          : FileRead::Unreadable;
}

}  // namespace

FileRead ReadFileBytes(const std::filesystem::path& file, std::string& out) { return Read(file, out); }

FileRead ReadFileBytes(const std::filesystem::path& file, std::vector<std::uint8_t>& out) { return Read(file, out); }

}  // namespace platform
