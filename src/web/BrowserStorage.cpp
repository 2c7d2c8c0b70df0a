/*
 * Mirrors a folder between the page's in-memory files and IndexedDB. Load returns before the data
 * has arrived; the script side later calls OnLoaded, which records the file's content and runs the
 * caller's function. PersistWhenChanged compares the file with that record to decide whether to
 * store the folder.
 */
#include "web/BrowserStorage.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include <emscripten/emscripten.h>

namespace web {

namespace {

// Mounts IDBFS at the folder and copies the stored files in; then calls `done(self)`, a function
// of the wasm table.
EM_JS(void, MountAndLoad, (const char* folder, int done, void* self), {
    const path = UTF8ToString(folder);
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, function(error) {
        if (error) {
            console.warn("saved progress could not be read: " + error);
        }
        wasmTable.get(done)(self);
    });
});

EM_JS(void, StoreFolder, (), {
    FS.syncfs(false, function(error) {
        if (error) {
            console.warn("progress could not be saved: " + error);
        }
    });
});

// A file that cannot be opened reads as an empty string.
std::string Content(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

BrowserStorage::BrowserStorage(std::filesystem::path file) : _file(std::move(file)) {}

void BrowserStorage::Load(std::function<void()> ready) {
    _ready = std::move(ready);
    void (*loaded)(void*) = &BrowserStorage::OnLoaded;
    // Under Emscripten a function pointer is an index into the wasm table, so it can travel as an
    // int.
    MountAndLoad(_file.parent_path().c_str(), static_cast<int>(reinterpret_cast<std::intptr_t>(loaded)), this);
}

void BrowserStorage::OnLoaded(void* self) {
    auto& storage = *static_cast<BrowserStorage*>(self);
    // Recorded before the game starts, so that content just loaded does not count as a change.
    storage._persisted = Content(storage._file);
    storage._ready();
}

void BrowserStorage::PersistWhenChanged() {
    std::error_code error;
    if (!std::filesystem::exists(_file, error)) {
        return;
    }
    std::string content = Content(_file);
    if (content == _persisted) {
        return;
    }
    _persisted = std::move(content);
    StoreFolder();
}

}  // namespace web
