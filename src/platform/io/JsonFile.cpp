#include "platform/io/JsonFile.h"

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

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

// Builds the document with the library's own DOM builder, and on top of it keeps the JSON place of
// the value being read, so that a key given twice in one object (the library would keep the last
// silently) and a number beyond a double's range are reported where they stand.
class CheckingParser {
public:
    CheckingParser(Json& document, const std::string& text, const std::string& displayName,
                   LoadErrors& errors)
        : _builder(document, false), _text(text), _file(displayName), _errors(errors) {}

    bool null() {
        Value();
        return _builder.null();
    }
    bool boolean(bool value) {
        Value();
        return _builder.boolean(value);
    }
    bool number_integer(Json::number_integer_t value) {
        Value();
        return _builder.number_integer(value);
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        Value();
        return _builder.number_unsigned(value);
    }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        Value();
        return _builder.number_float(value, text);
    }
    bool string(Json::string_t& value) {
        Value();
        return _builder.string(value);
    }
    bool binary(Json::binary_t& value) {
        Value();
        return _builder.binary(value);
    }

    bool start_object(std::size_t size) {
        Value();
        if (!Open(true)) {
            return false;
        }
        return _builder.start_object(size);
    }
    bool key(Json::string_t& name) {
        Frame& frame = _open.back();
        frame.key = name;
        if (!frame.keys.insert(name).second) {
            _errors.Add(_file, Place(), "the key '" + name + "' is given twice in one object");
            _sound = false;
        }
        return _builder.key(name);
    }
    bool end_object() {
        _open.pop_back();
        return _builder.end_object();
    }
    bool start_array(std::size_t size) {
        Value();
        if (!Open(false)) {
            return false;
        }
        return _builder.start_array(size);
    }
    bool end_array() {
        _open.pop_back();
        return _builder.end_array();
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

    struct Frame {
        bool object;
        std::size_t index;  // arrays: how many elements have begun
        std::string key;    // objects: the key of the value being read
        std::set<std::string> keys;
    };

    // A value begins: within an array it takes the next index.
    void Value() {
        if (!_open.empty() && !_open.back().object) {
            ++_open.back().index;
        }
    }

    // An object or array begins; refused beyond the nesting every reader of the document (copies,
    // checks) can follow without exhausting the stack.
    bool Open(bool object) {
        if (_open.size() >= MaxJsonNesting) {
            _errors.Add(_file, Place(), "values nest more than " + std::to_string(MaxJsonNesting) + " deep");
            _sound = false;
            return false;
        }
        _open.push_back({object, 0, {}, {}});
        return true;
    }

    // The JSON pointer of the value being read. Within the innermost array, a value the lexer refused
    // has not begun and takes the next index; every other has begun and holds the last one.
    std::string Place(bool begun = true) const {
        std::string place;
        for (const Frame& frame : _open) {
            const bool innermost = &frame == &_open.back();
            place += "/" + (frame.object ? EscapePointerSegment(frame.key)
                                         : std::to_string(innermost && !begun ? frame.index : frame.index - 1));
        }
        return place;
    }

    nlohmann::detail::json_sax_dom_parser<Json> _builder;
    const std::string& _text;
    const std::string& _file;
    LoadErrors& _errors;
    std::vector<Frame> _open;
    bool _sound = true;
};

}  // namespace

std::optional<Json> ParseJson(const std::string& text, const std::string& displayName, LoadErrors& errors) {
    Json document;
    CheckingParser parser(document, text, displayName, errors);
    const bool parsed = Json::sax_parse(text, &parser);
    if (!parsed || !parser.Sound()) {
        return std::nullopt;
    }
    return document;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                 LoadErrors& errors) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        errors.Add(displayName, "", "no such file");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.Add(displayName, "", "cannot be read");
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ParseJson(buffer.str(), displayName, errors);
}

std::string EscapePointerSegment(const std::string& segment) {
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
