/*
 * Keeps one scratch folder per process: the first request creates it, inputs are written below it,
 * and static destruction removes it.
 */
#include "FuzzInput.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fuzz {

namespace {

struct Scratch {
    Scratch()
        : folder(std::filesystem::temp_directory_path() /
                 ("stillshot-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder);
    }
    ~Scratch() {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
    static const Scratch scratch;
    return scratch.folder;
}

std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = ScratchFolder() / name;
    // A name may carry folders, as "materials/Fuzz.json" does, and opening a stream does not
    // create them.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffered bytes, so the check below also catches a write that fails only
    // here.
    out.close();
    if (!out) {
        // The fuzzer cannot go on without its files; the folder is full or gone.
        std::abort();
    }
    return file;
}

void ClearScratch() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace fuzz
