/*
 * Checks the helpers that read JSON objects by key and the context that gives each error its file
 * and place. A `LoadContext` writes into a `LoadErrors`, and entering a key, index or file lasts
 * as long as the returned step object lives, so scopes in these tests decide what place is
 * reported. The tests compare the complete list of formatted errors, which also catches extra or
 * reordered ones.
 */
#include "platform/data/JsonReader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using ::testing::ElementsAreArray;

// Keeps the order of reporting, which the comparisons below rely on.
std::vector<std::string> Lines(const LoadErrors& errors) {
    std::vector<std::string> lines;
    for (const LoadError& error : errors.All()) {
        lines.push_back(error.Format());
    }
    return lines;
}

TEST(JsonReader, CheckKeysReportsTheMissingAndTheUnknownAtTheirPlace) {
    struct Case {
        std::string text;
        bool sound;
        std::vector<std::string> lines;
    };
    // The last case expects a single line: when the value is not an object at all, its missing
    // "length" is not reported as well.
    const std::vector<Case> cases = {
        {R"({"length": 1, "loop": true})", true, {}},
        {R"({"length": 1})", true, {}},
        {R"({"loop": true})", false, {"clip.json: /clips/0: missing 'length'"}},
        {R"({"length": 1, "lop": true})",
         false,
         {"clip.json: /clips/0/lop: unknown key 'lop'; expected one of length, loop, speed"}},
        {R"([1])", false, {"clip.json: /clips/0: expected a clip, found an array"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LoadErrors errors;
        LoadContext context("clip.json", errors);
        // The steps must be held in named variables. An unnamed result would be destroyed at the
        // end of its statement, and the place would lose that segment.
        auto clips = context.Enter("clips");
        auto first = context.Enter(std::size_t{0});
        EXPECT_EQ(CheckKeys(Json::parse(c.text), {"length"}, {"loop", "speed"}, context, "a clip"), c.sound);
        EXPECT_THAT(Lines(errors), ElementsAreArray(c.lines));
    }
}

TEST(LoadContext, PlacesJoinKeysIndicesAndKeptTemporaries) {
    LoadErrors errors;
    LoadContext context("scene.json", errors);
    {
        auto objects = context.Enter("objects");
        auto item = context.Enter(std::size_t{12});
        // A temporary key longer than a string keeps in place: the step must hold its own copy.
        auto temporary = context.Enter(std::string("a key much longer than any short string") + "/~");
        context.Error("first");
        {
            // This step ends with the inner block, so "inner" appears in the second error only.
            auto other = context.Enter(std::string_view("inner"));
            context.Error("second");
        }
        // Entering a file starts a new place under the new file name: "third" is reported at
        // /root, without the /objects/12 that led there.
        LoadContext::FileStep file(context, "templates/Enemy.json", std::make_shared<IdScope>());
        auto root = context.Enter("root");
        context.Error("third");
    }
    // With the steps gone the context is back in scene.json at the top, where the line has no
    // place between file and message.
    context.Error("fourth");
    EXPECT_THAT(Lines(errors),
                ElementsAreArray({"scene.json: /objects/12/a key much longer than any short string~1~0: first",
                                  "scene.json: /objects/12/a key much longer than any short string~1~0/inner: second",
                                  "templates/Enemy.json: /root: third", "scene.json: fourth"}));
}

TEST(JsonReader, ReadersReadThroughFieldTraitsAndKeepTheValueOnAFault) {
    LoadErrors errors;
    LoadContext context("settings.json", errors);
    const Json settings = Json::parse(R"({"step": 0.5, "gravity": [0, 1e300, 0]})");

    float step = 0.02f;
    // The range excludes 0 and includes 1, and 0.5 lies within it, so the starting 0.02 is
    // replaced.
    EXPECT_TRUE(ReadRequired(settings, "step", step, NumberRange::Above(0.0, 1.0), context));
    EXPECT_EQ(step, 0.5f);
    EXPECT_FALSE(ReadOptional(settings, "step", step, NumberRange::Between(0.0, 0.1), context));
    EXPECT_EQ(step, 0.5f);

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    // The first number of the list is sound and the second is not. The old vector must survive
    // whole, and the error points at the faulty index, /gravity/1.
    EXPECT_FALSE(ReadOptional(settings, "gravity", gravity, context));
    EXPECT_EQ(gravity, Vec3(0.0f, -9.81f, 0.0f)) << "a number beyond a float never becomes infinity";

    int absent = 7;
    // A missing optional key counts as success and adds no error, while the required read of the
    // same key fails. Both leave the 7 in place.
    EXPECT_TRUE(ReadOptional(settings, "absent", absent, context));
    EXPECT_FALSE(ReadRequired(settings, "absent", absent, context));
    EXPECT_EQ(absent, 7);

    // Three reads failed, so there are three lines. A missing key is reported at the object that
    // lacks it, here the top, so that line shows no place.
    EXPECT_THAT(Lines(errors), ElementsAreArray({
                                   "settings.json: /step: expected a number from 0 to 0.1, found 0.5",
                                   "settings.json: /gravity/1: the number 1e+300 is too large for this field",
                                   "settings.json: missing 'absent'",
                               }));
}

}  // namespace
}  // namespace platform
