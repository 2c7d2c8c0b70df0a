#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace web {

// Keeps one file of the page's in-memory file system, and the folder it is in, in the browser's
// storage (IndexedDB), so that what the preference store writes there survives a reload of the
// page. The store itself is the desktop's: one JSON file, written through on every change; this
// class only carries the folder to and from the browser's storage.
class BrowserStorage {
public:
    explicit BrowserStorage(std::filesystem::path file);

    // Mounts the folder and fills it from the browser's storage; `ready` runs once that is done
    // (the browser's storage answers asynchronously), also when the storage cannot be read, with
    // the folder then empty.
    void Load(std::function<void()> ready);
    // Hands the folder to the browser's storage when the file changed since it was last handed
    // over. Cheap when nothing changed: a small read of the in-memory file.
    void PersistWhenChanged();

private:
    static void OnLoaded(void* self);

    std::filesystem::path _file;
    std::function<void()> _ready;
    std::string _persisted;  // the file's content as last handed to the browser's storage
};

}  // namespace web
