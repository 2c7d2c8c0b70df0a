#include "platform/io/JsonFile.h"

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
    const auto same = ParseJson(R"({"a": {"k": 1}, "b": {"k": [1e308, 2]}})", "scenes/Good.json", errors);
    ASSERT_TRUE(same.has_value()) << errors.Format();
    EXPECT_EQ((*same)["b"]["k"][1], 2) << "the same key in different objects is no repetition";
}

TEST(JsonFile, ValuesNestedTooDeepAreRefusedAtTheirPlace) {
    const auto nested = [](std::size_t depth) {
        return R"({"a": [1, )" + std::string(depth - 2, '[') + std::string(depth - 2, ']') + "]}";
    };
    LoadErrors errors;
    EXPECT_TRUE(ParseJson(nested(MaxJsonNesting), "scenes/Deep.json", errors).has_value()) << errors.Format();

    EXPECT_FALSE(ParseJson(nested(MaxJsonNesting + 1), "scenes/Deep.json", errors).has_value());
    ASSERT_EQ(errors.Count(), 1u);
    std::string place = "/a/1";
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
    EXPECT_FALSE(ReadJsonFile(folder.Path(), "a folder", errors).has_value());
    ASSERT_EQ(errors.Count(), 2u);
    EXPECT_EQ(errors.All()[0].Format(), "absent.json: no such file");
    EXPECT_EQ(errors.All()[1].Format(), "a folder: no such file");

    const auto file = folder.Write("good.json", R"({"scenes": ["a"]})");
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
    EXPECT_EQ(DescribeJsonType(Json(-3)), "an integer");
    EXPECT_EQ(DescribeJsonType(Json(3u)), "an integer");
    EXPECT_EQ(DescribeJsonType(Json(1.5)), "a number");
}

TEST(LoadErrors, FormatFilePlaceAndReasonOneALine) {
    LoadErrors errors;
    errors.Add("scenes/level03.json", "/objects/4/components/0/_trajectory",
               "unknown value 'Jump'; expected Direct, BezierCurve, JumpCurve");
    errors.Add("build.json", "", "no such file");
    LoadErrors more;
    more.Add("templates/A.json", "/root", "a template file is an object with a \"root\" object");
    errors.Append(more);

    EXPECT_EQ(errors.Count(), 3u);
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
