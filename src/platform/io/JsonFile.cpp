#include "platform/io/JsonFile.h"

#include <fstream>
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
    std::string text;
    in.seekg(0, std::ios::end);
    text.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        errors.Add(displayName, "", "cannot be read");
        return std::nullopt;
    }
    return ParseJson(text, displayName, errors);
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
