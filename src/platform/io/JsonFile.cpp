#include "platform/io/JsonFile.h"

#include <fstream>
#include <sstream>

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

}  // namespace

std::optional<Json> ParseJson(const std::string& text, const std::string& displayName, LoadErrors& errors) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& error) {
        // nlohmann reports the byte after the offending one.
        const std::size_t byte = error.byte > 0 ? error.byte - 1 : 0;
        std::string what = error.what();
        const std::size_t detail = what.find("syntax error");
        errors.Add(displayName, "", "not valid JSON at " + LineAndColumn(text, byte) + ": " +
                                        (detail == std::string::npos ? what : what.substr(detail)));
        return std::nullopt;
    }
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
