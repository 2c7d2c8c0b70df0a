#include "platform/io/JsonFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/io/FileBytes.h"

namespace platform {

namespace {

std::string LineAndColumn(const std::string& text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the document, and keeps the JSON place of the value being read, so that a key given twice
// in one object (the library's own builder would keep the last silently) and a number beyond a
// double's range are reported where they stand. Each object's keys are checked as they are inserted
// into it: no second set of keys, and no copy of a key for the place until an error needs one.
class CheckingParser {
public:
    CheckingParser(Json& document, const std::string& text, const std::string& displayName,
                   LoadErrors& errors)
        : _document(document), _text(text), _file(displayName), _errors(errors) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool value) { return Put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return Put(Json(value)); }
    // The lexer clears its buffer before the next token, so the text can be taken over.
    bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Put(Json(std::move(value))); }

    bool start_object(std::size_t /*size*/) { return Open(Json::value_t::object); }
    bool key(Json::string_t& name) {
        Frame& frame = _open.back();
        auto& members = frame.container->get_ref<Json::object_t&>();
        const auto [member, fresh] = members.try_emplace(std::move(name));
        frame.key = &member->first;
        frame.slot = &member->second;
        if (!fresh) {
            _errors.Add(_file, Place(), "the key '" + member->first + "' is given twice in one object");
            _sound = false;
        }
        return true;
    }
    bool end_object() {
        _open.pop_back();
        return true;
    }
    bool start_array(std::size_t /*size*/) { return Open(Json::value_t::array); }
    bool end_array() {
        _open.pop_back();
        return true;
    }

    bool parse_error(std::size_t byte, const std::string& token, const nlohmann::detail::exception& error) {
        _sound = false;
        if (error.id == NumberOverflow) {
            // An out-of-range number is reported once the lexer has read past it.
            const std::size_t start = byte >= token.size() ? byte - token.size() : 0;
            _errors.Add(_file, Place(false),
                        "the number " + token + " at " + LineAndColumn(_text, start) +
                            " is beyond the range of a double");
            return false;
        }
        // The library reports the byte after the offending one.
        const std::string what = error.what();
        const std::size_t detail = what.find("syntax error");
        _errors.Add(_file, "",
                    "not valid JSON at " + LineAndColumn(_text, byte > 0 ? byte - 1 : 0) + ": " +
                        (detail == std::string::npos ? what : what.substr(detail)));
        return false;
    }

    bool Sound() const { return _sound; }

private:
    // The library's out_of_range error for a number no double holds.
    static constexpr int NumberOverflow = 406;

    // An object or array being filled. Its elements are never moved while it is open (arrays only
    // grow at their end, map nodes stay put), so the pointers hold.
    struct Frame {
        Json* container;
        std::size_t index = 0;            // arrays: how many elements have begun
        const std::string* key = nullptr;  // objects: the key of the value being read
        Json* slot = nullptr;              // objects: where that value goes
    };

    // A value begins at the current place: the document itself, the next element of the innermost
    // array, or the member of the innermost object whose key was read last.
    Json* Insert(Json&& value) {
        if (_open.empty()) {
            _document = std::move(value);
            return &_document;
        }
        Frame& frame = _open.back();
        if (frame.container->is_array()) {
            ++frame.index;
            auto& elements = frame.container->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *frame.slot = std::move(value);
        return frame.slot;
    }

    bool Put(Json&& value) {
        Insert(std::move(value));
        return true;
    }

    // An object or array begins; refused beyond the nesting every reader of the document (copies,
    // checks) can follow without exhausting the stack.
    bool Open(Json::value_t type) {
        if (_open.size() >= MaxJsonNesting) {
            if (!_open.empty() && _open.back().container->is_array()) {
                ++_open.back().index;
            }
            _errors.Add(_file, Place(), "values nest more than " + std::to_string(MaxJsonNesting) + " deep");
            _sound = false;
            return false;
        }
        _open.push_back({Insert(Json(type))});
        return true;
    }

    // The JSON pointer of the value being read. Within the innermost array, a value the lexer refused
    // has not begun and takes the next index; every other has begun and holds the last one.
    std::string Place(bool begun = true) const {
        std::string place;
        for (const Frame& frame : _open) {
            const bool innermost = &frame == &_open.back();
            if (!frame.container->is_array()) {
                place += "/" + (frame.key != nullptr ? EscapePointerSegment(*frame.key) : std::string());
            } else {
                place += "/" + std::to_string(innermost && !begun ? frame.index : frame.index - 1);
            }
        }
        return place;
    }

    Json& _document;
    const std::string& _text;
    const std::string& _file;
    LoadErrors& _errors;
    std::vector<Frame> _open;
    bool _sound = true;
};


// Reads well-formed JSON in place and builds the same document as the library's parser, value type
// for value type, several times faster: it scans the text itself, where the library copies every
// character into a token buffer first. It reads only the plain, common subset and gives up at
// anything else: a syntax error, a key given twice, a number beyond a double, nesting beyond
// MaxJsonNesting, a "\u" escape or a byte above 0x7F (UTF-8 to validate). Then the checking parser
// reads the text again, from the start, and reports or accepts it as it always did.
class PlainJsonReader {
public:
    explicit PlainJsonReader(const std::string& text) : _at(text.data()), _end(text.data() + text.size()) {}

    // False when the text is not of the plain subset; `document` is then partly built.
    bool Read(Json& document) {
        Json* slot = &document;
        while (slot != nullptr) {
            SkipSpace();
            if (_at == _end) {
                return false;
            }
            if (*_at == '{' || *_at == '[') {
                if (!Open(slot)) {
                    return false;
                }
                if (slot != nullptr) {
                    continue;
                }
            } else if (!Scalar(*slot)) {
                return false;
            }
            if (!Following(slot)) {
                return false;
            }
        }
        SkipSpace();
        return _at == _end;
    }

private:
    // Exactly representable in a double: a decimal of at most this many digits times or over a power
    // of ten up to 1e22 rounds once, to the same double strtod gives.
    static constexpr int ExactDigits = 15;
    static constexpr int ExactPowers = 22;
    static constexpr std::size_t SmallList = 4;

    void SkipSpace() {
        while (_at != _end && (*_at == ' ' || *_at == '\n' || *_at == '\r' || *_at == '\t')) {
            ++_at;
        }
    }

    bool Take(char expected) {
        if (_at != _end && *_at == expected) {
            ++_at;
            return true;
        }
        return false;
    }

    // An object or array begins in `slot`; `slot` becomes the place of its first value, or nullptr
    // when it is empty and closed at once (the caller then goes on after it).
    bool Open(Json*& slot) {
        if (_open.size() >= MaxJsonNesting) {
            return false;
        }
        const bool object = *_at++ == '{';
        *slot = Json(object ? Json::value_t::object : Json::value_t::array);
        _open.push_back(slot);
        SkipSpace();
        if (Take(object ? '}' : ']')) {
            _open.pop_back();
            slot = nullptr;
            return true;
        }
        slot = object ? Member(*_open.back()) : Element(*_open.back());
        return slot != nullptr;
    }

    // After a complete value: closes the objects and arrays that end here and finds the place of the
    // next value; nullptr once the document is complete.
    bool Following(Json*& slot) {
        while (!_open.empty()) {
            SkipSpace();
            Json& container = *_open.back();
            const bool object = container.is_object();
            if (Take(',')) {
                slot = object ? Member(container) : Element(container);
                return slot != nullptr;
            }
            if (!Take(object ? '}' : ']')) {
                return false;
            }
            _open.pop_back();
        }
        slot = nullptr;
        return true;
    }

    // The key and colon of the next member; nullptr when malformed or given twice.
    Json* Member(Json& object) {
        SkipSpace();
        std::string key;
        if (!Take('"') || !String(key)) {
            return nullptr;
        }
        SkipSpace();
        if (!Take(':')) {
            return nullptr;
        }
        const auto [member, fresh] = object.get_ref<Json::object_t&>().try_emplace(std::move(key));
        return fresh ? &member->second : nullptr;
    }

    static Json* Element(Json& array) {
        auto& elements = array.get_ref<Json::array_t&>();
        // Most authored lists are vectors, rotations and colours: room for four at once spares
        // them the growth from one to two to four elements.
        if (elements.empty()) {
            elements.reserve(SmallList);
        }
        elements.emplace_back();
        return &elements.back();
    }

    bool Scalar(Json& slot) {
        const char first = *_at;
        if (first == '"') {
            ++_at;
            std::string text;
            if (!String(text)) {
                return false;
            }
            slot = Json(std::move(text));
            return true;
        }
        if (first == '-' || (first >= '0' && first <= '9')) {
            return Number(slot);
        }
        return Word("true", Json(true), slot) || Word("false", Json(false), slot) || Word("null", Json(nullptr), slot);
    }

    bool Word(std::string_view word, Json value, Json& slot) {
        if (static_cast<std::size_t>(_end - _at) < word.size() || std::string_view(_at, word.size()) != word) {
            return false;
        }
        _at += word.size();
        slot = std::move(value);
        return true;
    }

    // The rest of a string after its opening quote, up to and past the closing one.
    bool String(std::string& out) {
        const char* run = _at;
        while (_at != _end) {
            const auto c = static_cast<unsigned char>(*_at);
            if (c == '"') {
                out.append(run, _at);
                ++_at;
                return true;
            }
            if (c < 0x20 || c > 0x7F) {
                return false;
            }
            if (c != '\\') {
                ++_at;
                continue;
            }
            out.append(run, _at);
            if (++_at == _end || !Escape(*_at, out)) {
                return false;
            }
            run = ++_at;
        }
        return false;
    }

    static bool Escape(char code, std::string& out) {
        switch (code) {
            case '"':
            case '\\':
            case '/':
                out += code;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            default:
                return false;
        }
    }

    // A number as the library reads it: a whole number without a sign is unsigned, one with a minus
    // sign signed, each falling back to a double beyond 64 bits; every other number is a double.
    bool Number(Json& slot) {
        const char* start = _at;
        const bool negative = Take('-');
        std::uint64_t digits = 0;
        int significant = 0;
        const char* wholeStart = _at;
        if (!Digits(digits, significant)) {
            return false;
        }
        if (*wholeStart == '0' && _at - wholeStart > 1) {
            return false;
        }
        int scale = 0;
        bool whole = true;
        if (Take('.')) {
            whole = false;
            const char* fraction = _at;
            if (!Digits(digits, significant)) {
                return false;
            }
            scale -= static_cast<int>(_at - fraction);
        }
        if (_at != _end && (*_at == 'e' || *_at == 'E')) {
            whole = false;
            ++_at;
            const bool below = Take('-');
            if (!below) {
                Take('+');
            }
            std::uint64_t exponent = 0;
            int exponentDigits = 0;
            if (!Digits(exponent, exponentDigits)) {
                return false;
            }
            // Beyond the exact range strtod decides; the clamp only keeps the arithmetic in range.
            const int magnitude = exponentDigits > 4 ? 99999 : static_cast<int>(exponent);
            scale += below ? -magnitude : magnitude;
        }
        if (whole) {
            return Whole(start, negative, digits, significant, slot);
        }
        return Fraction(start, negative, digits, significant, scale, slot);
    }

    // One or more decimal digits, accumulated into `value` while they fit exactly; `count` counts
    // every digit after the leading zeros.
    bool Digits(std::uint64_t& value, int& count) {
        const char* first = _at;
        while (_at != _end && *_at >= '0' && *_at <= '9') {
            if (count > 0 || *_at != '0') {
                ++count;
            }
            if (count <= 19) {
                value = value * 10 + static_cast<std::uint64_t>(*_at - '0');
            }
            ++_at;
        }
        return _at != first;
    }

    bool Whole(const char* start, bool negative, std::uint64_t digits, int significant, Json& slot) {
        if (significant <= 18) {
            slot = negative ? Json(-static_cast<std::int64_t>(digits)) : Json(digits);
            return true;
        }
        const std::string token(start, _at);
        char* stop = nullptr;
        errno = 0;
        if (negative) {
            const long long value = std::strtoll(token.c_str(), &stop, 10);
            if (errno == 0) {
                slot = Json(static_cast<std::int64_t>(value));
                return true;
            }
        } else {
            const unsigned long long value = std::strtoull(token.c_str(), &stop, 10);
            if (errno == 0) {
                slot = Json(static_cast<std::uint64_t>(value));
                return true;
            }
        }
        return Converted(token, slot);
    }

    bool Fraction(const char* start, bool negative, std::uint64_t digits, int significant, int scale, Json& slot) {
        static constexpr double Powers[ExactPowers + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (significant <= ExactDigits && scale >= -ExactPowers && scale <= ExactPowers) {
            const auto mantissa = static_cast<double>(digits);
            const double value = scale < 0 ? mantissa / Powers[-scale] : mantissa * Powers[scale];
            slot = Json(negative ? -value : value);
            return true;
        }
        return Converted(std::string(start, _at), slot);
    }

    // The C library's conversion, as the library's parser does it; an infinite result (a number
    // beyond a double) is left to the checking parser to report.
    static bool Converted(const std::string& token, Json& slot) {
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        if (stop != token.c_str() + token.size() || !std::isfinite(value)) {
            return false;
        }
        slot = Json(value);
        return true;
    }

    const char* _at;
    const char* _end;
    // The objects and arrays being filled, outermost first. Their elements never move while they are
    // open (arrays only grow at their end, map nodes stay put), so the pointers hold.
    std::vector<Json*> _open;
};

}  // namespace

std::optional<Json> ParseJson(const std::string& text, const std::string& displayName, LoadErrors& errors) {
    Json document;
    if (PlainJsonReader(text).Read(document)) {
        return document;
    }
    document = Json();
    CheckingParser parser(document, text, displayName, errors);
    const bool parsed = Json::sax_parse(text, &parser);
    if (!parsed || !parser.Sound()) {
        return std::nullopt;
    }
    return document;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                 LoadErrors& errors) {
    std::string text;
    switch (ReadFileBytes(file, text)) {
        case FileRead::Missing:
            errors.Add(displayName, "", "no such file");
            return std::nullopt;
        case FileRead::Unreadable:
            errors.Add(displayName, "", "cannot be read");
            return std::nullopt;
        case FileRead::Read:
            break;
    }
    return ParseJson(text, displayName, errors);
}

std::string EscapePointerSegment(std::string_view segment) {
    std::string escaped;
    for (const char c : segment) {
        if (c == '~') {
            escaped += "~0";
        } else if (c == '/') {
            escaped += "~1";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string DescribeJsonType(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    return "an unsupported value";
}

}  // namespace platform
