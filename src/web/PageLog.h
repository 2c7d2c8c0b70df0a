#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace web {

// A stream whose every whole line goes to the page (`Module.onTraceLine(line)` in the page's
// script): the engine's trace, one JSON record a line, as the desktop's `--trace` writes it.
class PageLog : public std::streambuf {
public:
    PageLog() : _stream(this) {}
    PageLog(const PageLog&) = delete;
    PageLog& operator=(const PageLog&) = delete;

    std::ostream& Stream() { return _stream; }

protected:
    int_type overflow(int_type character) override;

private:
    std::string _line;
    std::ostream _stream;
};

}  // namespace web
