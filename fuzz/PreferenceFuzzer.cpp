// The preference file as found at start: read, every value looked at, and a damaged one set aside.
#include "FuzzInput.h"
#include "platform/io/Log.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::WriteInput("prefs.json", data, size);
    platform::Trace trace;
    platform::Log log(trace);
    log.SetEcho(false);
    const platform::PreferenceStore store(file, log, trace);
    for (const char* key : {"CurrentLevel", "", "Volume"}) {
        if (store.HasKey(key)) {
            store.GetInt(key);
            store.ValueText(key);
        }
    }
    fuzz::ClearScratch();
    return 0;
}
