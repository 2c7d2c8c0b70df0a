/*
 * Gathers the characters written to the stream and sends them to the page at each newline, without
 * the newline itself.
 */
#include "web/PageLog.h"

#include <emscripten/emscripten.h>

namespace web {

namespace {

EM_JS(void, SendLine, (const char* line), {
    if (Module.onTraceLine) {
        Module.onTraceLine(UTF8ToString(line));
    }
});

}  // namespace

// The buffer sets no put area, so each character written arrives here.
PageLog::int_type PageLog::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    if (traits_type::to_char_type(character) == '\n') {
        SendLine(_line.c_str());
        _line.clear();
    } else {
        _line.push_back(traits_type::to_char_type(character));
    }
    return character;
}

}  // namespace web
