/*
 * Holds ParseJson to two standards: for valid text the document must equal the JSON library's own,
 * and for bad text there must be no document and exactly one error saying where.
 * ExpectSameDocument does the first comparison, on small texts and on the shipped files. Syntax
 * errors give line and column in the reason, while errors about a value give its path.
 * ReadJsonFile, the wording of value types and the formatting of LoadErrors are checked after
 * that.
 */
#include "platform/io/JsonFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/io/LoadErrors.h"
#include "support/TestEngine.h"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(JsonFile, SyntaxErrorsNameTheLineAndColumn) {
    struct Case {
        std::string text;
        std::string place;
    };
    // Line and column count from 1 and point at the offending character: in {"a": 1,} the closing
    // brace is the ninth. When the text ends too soon they point just past it, so the five
    // characters of "[1, 2" give column 6.
    const std::vector<Case> cases = {
        {"{\n  \"a\": 1,\n  \"b\": ]\n}", "line 3, column 8"},
        {"{\"a\": 1,}", "line 1, column 9"},
        {"[1, 2", "line 1, column 6"},
        {"", "line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadErrors errors;
        EXPECT_FALSE(ParseJson(c.text, "scenes/Bad.json", errors).has_value());
        ASSERT_EQ(errors.Count(), 1u);
        EXPECT_EQ(errors.All()[0].file, "scenes/Bad.json");
        // Broken text has no value to point to, so the path stays empty and the place goes into
        // the reason.
        EXPECT_EQ(errors.All()[0].path, "");
        EXPECT_THAT(errors.All()[0].reason, StartsWith("not valid JSON at " + c.place + ": syntax error"));
    }
}

TEST(JsonFile, KeysGivenTwiceAndNumbersBeyondADoubleAreReportedAtTheirPlace) {
    struct Case {
        std::string text;
        std::string path;
        std::string reason;
    };
    // Paths are JSON Pointers: array items count from 0, and a slash inside a key is written ~1,
    // so the key a/b becomes /a~1b. For a number the column is that of its first character, the
    // minus sign included.
    const std::vector<Case> cases = {
        {R"({"a": {"b": 1, "b": 2}})", "/a/b", "the key 'b' is given twice in one object"},
        {R"({"a/b": 1, "a/b": 2})", "/a~1b", "the key 'a/b' is given twice in one object"},
        {R"([{"x": 1}, [{"x": 1, "y": 2, "x": 3}]])", "/1/0/x", "the key 'x' is given twice in one object"},
        {R"([1, {"x": [0, 1e400]}])", "/1/x/1",
         "the number 1e400 at line 1, column 15 is beyond the range of a double"},
        {"{\n  \"list\": [[1], [2, -1e999]]\n}", "/list/1/1",
         "the number -1e999 at line 2, column 21 is beyond the range of a double"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadErrors errors;
        EXPECT_FALSE(ParseJson(c.text, "scenes/Bad.json", errors).has_value());
        ASSERT_EQ(errors.Count(), 1u) << errors.Format();
        EXPECT_EQ(errors.All()[0].file, "scenes/Bad.json");
        EXPECT_EQ(errors.All()[0].path, c.path);
        EXPECT_EQ(errors.All()[0].reason, c.reason);
    }
    LoadErrors errors;
    // 1e308 lies just inside the range of a double, whose largest value is about 1.8e308, so it
    // has to be accepted.
    const auto same = ParseJson(R"({"a": {"k": 1}, "b": {"k": [1e308, 2]}})", "scenes/Good.json", errors);
    ASSERT_TRUE(same.has_value()) << errors.Format();
    EXPECT_EQ((*same)["b"]["k"][1], 2) << "the same key in different objects is no repetition";
}

// The same document, value type for value type: the library's own equality takes 1, 1u and 1.0 for
// one another, and a double's bits must match too (a negative zero, the last digit of a rounding).
void ExpectSameDocument(const Json& read, const Json& expected, const std::string& place = "") {
    // A failed ASSERT leaves only this call. The calling level goes on with its other members, so
    // one run can report several differences.
    ASSERT_EQ(read.type(), expected.type()) << "at '" << place << "'";
    if (expected.is_object()) {
        // Equal sizes, together with each expected key being found below, rule out extra keys in
        // the document read.
        ASSERT_EQ(read.size(), expected.size()) << "at '" << place << "'";
        for (auto item = expected.begin(); item != expected.end(); ++item) {
            // On a const object the library's operator[] needs the key to exist, so this check
            // must come before the lookup.
            ASSERT_TRUE(read.contains(item.key())) << "at '" << place << "/" << item.key() << "'";
            ExpectSameDocument(read[item.key()], item.value(), place + "/" + item.key());
        }
    } else if (expected.is_array()) {
        ASSERT_EQ(read.size(), expected.size()) << "at '" << place << "'";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ExpectSameDocument(read[i], expected[i], place + "/" + std::to_string(i));
        }
    } else if (expected.is_number_float()) {
        const double a = read.get<double>();
        const double b = expected.get<double>();
        // Compared as bytes because == takes 0.0 and -0.0 for equal.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "at '" << place << "': " << a << " against " << b;
    } else {
        EXPECT_EQ(read, expected) << "at '" << place << "'";
    }
}

TEST(JsonFile, ReadsEveryKindOfValueAsTheLibraryDoes) {
    // The integers sit on the edges of the 64-bit types: 18446744073709551615 still fits an
    // unsigned one, and one more turns into a double; below -9223372036854775808 the same happens.
    // A number too small for a double, such as 1e-400, is read as zero, unlike one too large,
    // which is an error.
    const std::vector<std::string> texts = {
        R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}, "": [], "f": {}})",
        "  [0, -0, 7, -7, 18446744073709551615, 18446744073709551616, -9223372036854775808,"
        " -9223372036854775809, 123456789012345678, 1234567890123456789]\r\n",
        "[0.1, -0.0, 1.5e3, 1E-7, 2.5e+2, 0.000001234, 123456.789012345, 1.7976931348623157e308,"
        " 4.9e-324, 1e-400, 3.141592653589793238462643383279, 100000000000000000000000.5, 0e400, 1e0022]",
        R"(["plain", "q\"b\\s\/n\n\r\t\b\f", "", "\u00e9\ud83d\ude00", "caf\u00e9 and na\u0000l"])",
        "[\"caf\xC3\xA9\", {\"\xE2\x80\x94\": 1}]",
        "\xEF\xBB\xBF{\"after a byte order mark\": true}",
        "\t\n 42 ",
        "\"alone\"",
        "[[[[[]]]], [{}], {\"x\": [{\"y\": [1, {\"z\": null}]}]}]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        LoadErrors errors;
        const auto document = ParseJson(text, "scenes/Good.json", errors);
        ASSERT_TRUE(document.has_value()) << errors.Format();
        EXPECT_TRUE(errors.Empty());
        ExpectSameDocument(*document, Json::parse(text));
    }
}

TEST(JsonFile, RefusesEveryMalformedText) {
    // Besides broken brackets and numbers, these hold things some parsers let through: trailing
    // commas, leading zeros, comments, NaN, a raw tab in a string, half a surrogate pair and bytes
    // that are not UTF-8.
    const std::vector<std::string> texts = {
        "[1,]", R"({"a": 1,})", "01", "[-01]", "1.", "[.5]", "+1", "-", "[1e]", "[1e+]", "tru", "nul", "falsey",
        "[1] 2", "[1", "{\"a\" 1}", "{\"a\": }", "{1: 2}", "{\"a\": 1 \"b\": 2}", "\"tab\tinside\"",
        "\"open", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "[\"\xFF\"]", "[1 2]", "{\"a\": 1]", "[}",
        "// a comment\n1", "NaN", "[Infinity]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        LoadErrors errors;
        EXPECT_FALSE(ParseJson(text, "scenes/Bad.json", errors).has_value());
        ASSERT_EQ(errors.Count(), 1u) << errors.Format();
        EXPECT_THAT(errors.All()[0].reason, StartsWith("not valid JSON at "));
    }
}

TEST(JsonFile, ReadsEveryShippedFileAsTheLibraryDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(STILLSHOT_SOURCE_ASSETS)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        // Binary mode, so that line endings reach both parsers as they are stored.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        LoadErrors errors;
        const auto document = ParseJson(text.str(), entry.path().string(), errors);
        ASSERT_TRUE(document.has_value()) << errors.Format();
        ExpectSameDocument(*document, Json::parse(text.str()));
        ++files;
    }
    // Without this a folder with no JSON files in it would pass, as the loop would have compared
    // nothing.
    EXPECT_GT(files, 50);
}

TEST(JsonFile, ValuesNestedTooDeepAreRefusedAtTheirPlace) {
    // The object and the array under "a" are the first two levels, and the brackets supply the
    // rest: depth 4 gives {"a": [1, [[]]]}. A depth below 2 would wrap round in the unsigned
    // subtraction.
    const auto nested = [](std::size_t depth) {
        return R"({"a": [1, )" + std::string(depth - 2, '[') + std::string(depth - 2, ']') + "]}";
    };
    LoadErrors errors;
    EXPECT_TRUE(ParseJson(nested(MaxJsonNesting), "scenes/Deep.json", errors).has_value()) << errors.Format();

    // The list is still empty after the accepted text, so the one error counted next comes from
    // this call.
    EXPECT_FALSE(ParseJson(nested(MaxJsonNesting + 1), "scenes/Deep.json", errors).has_value());
    ASSERT_EQ(errors.Count(), 1u);
    std::string place = "/a/1";
    // "/a/1" is the value at level 3, and each step goes one level deeper. With a limit of 4 the
    // loop would add two, giving /a/1/0/0 at level 5, the first value beyond the limit.
    for (std::size_t level = 3; level <= MaxJsonNesting; ++level) {
        place += "/0";
    }
    EXPECT_EQ(errors.All()[0].path, place);
    EXPECT_EQ(errors.All()[0].reason, "values nest more than " + std::to_string(MaxJsonNesting) + " deep");
}

TEST(JsonFile, MissingFilesAndFoldersAreErrorsNotExceptions) {
    testing_support::TemporaryFolder folder;
    LoadErrors errors;
    EXPECT_FALSE(ReadJsonFile(folder.Path() / "absent.json", "absent.json", errors).has_value());
    // A folder is reported in the same words as an absent file.
    EXPECT_FALSE(ReadJsonFile(folder.Path(), "a folder", errors).has_value());
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.All()[0].Format(), "absent.json: no such file");
    EXPECT_EQ(errors.All()[1].Format(), "a folder: no such file");

    const auto file = folder.Write("good.json", R"({"scenes": ["a"]})");
    // Earlier errors in the list do not make a good file fail, and a success adds none.
    const auto document = ReadJsonFile(file, "good.json", errors);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ((*document)["scenes"][0], "a");
    EXPECT_EQ(errors.Count(), 2u);
}

TEST(JsonFile, DescribesEachKindOfValue) {
    EXPECT_EQ(DescribeJsonType(Json(nullptr)), "null");
    EXPECT_EQ(DescribeJsonType(Json::object()), "an object");
    EXPECT_EQ(DescribeJsonType(Json::array()), "an array");
    EXPECT_EQ(DescribeJsonType(Json("x")), "a string");
    EXPECT_EQ(DescribeJsonType(Json(true)), "a boolean");
    // The library stores signed and unsigned integers as different types; both are described
    // alike.
    EXPECT_EQ(DescribeJsonType(Json(-3)), "an integer");
    EXPECT_EQ(DescribeJsonType(Json(3u)), "an integer");
    EXPECT_EQ(DescribeJsonType(Json(1.5)), "a number");
}

TEST(LoadErrors, FormatFilePlaceAndReasonOneALine) {
    LoadErrors errors;
    errors.Add("scenes/level03.json", "/objects/4/components/0/_trajectory",
               "unknown value 'Jump'; expected Direct, BezierCurve, JumpCurve");
    // With an empty path its separator is dropped too, so the reason follows the file name
    // directly.
    errors.Add("build.json", "", "no such file");
    LoadErrors more;
    more.Add("templates/A.json", "/root", "a template file is an object with a \"root\" object");
    errors.Append(more);

    EXPECT_EQ(errors.Count(), 3u);
    // In a list each entry ends with a line break, the last one included, whereas a single entry's
    // Format has none.
    EXPECT_EQ(
        errors.Format(),
        "scenes/level03.json: /objects/4/components/0/_trajectory: unknown value 'Jump'; expected Direct, "
        "BezierCurve, JumpCurve\n"
        "build.json: no such file\n"
        "templates/A.json: /root: a template file is an object with a \"root\" object\n");
    EXPECT_TRUE(LoadErrors().Empty());
    EXPECT_EQ(LoadErrors().Format(), "");
}

}  // namespace
}  // namespace platform
