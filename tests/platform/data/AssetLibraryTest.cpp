/*
 * Loads small fixture files through the engine's asset library and checks which names it accepts,
 * how often it reads a file and how it reports failures. A load hands back the asset, or null
 * after adding an entry to the caller's error list, so the tests look at both. Results, good or
 * bad, are kept by name and kind until Clear, which is why a repeated load neither reads nor
 * reports again.
 */
#include "platform/data/AssetLibrary.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"
#include "platform/data/Template.h"

namespace datatest {
namespace {

using ::testing::ElementsAre;

class AssetLibraryTest : public DataTest {
protected:
    platform::AssetLibrary& Library() { return engine.Assets(); }
};

TEST_F(AssetLibraryTest, NamesStayBelowTheAssetsFolder) {
    // An empty reason marks a name that must be found; otherwise it is the exact text of the one
    // error expected.
    struct Case {
        std::string name;
        std::string reason;  // empty: located
    };
    const std::string leaves = "an asset path may not leave the assets folder";
    const std::string below = "an asset is named by a path below the assets folder";
    // What counts is whether the path steps above the folder on its way, not where it ends.
    // "notes/../notes" goes down one level, back to the top and down again, while
    // "notes/../../data" climbs one level past the top and is refused. An absolute path is refused
    // even when it points into the folder.
    const std::vector<Case> cases = {
        {"notes/hello.json", ""},
        {"notes/./hello.json", ""},
        {"notes/../notes/hello.json", ""},
        {"../data/notes/hello.json", leaves},
        {"notes/../../data/notes/hello.json", leaves},
        {"..", leaves},
        {"/etc/hostname", below},
        {FixtureAssets().string() + "/notes/hello.json", below},
        {"", below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LoadErrors errors;
        const auto located = Library().Locate(c.name, errors);
        if (c.reason.empty()) {
            ASSERT_TRUE(located.has_value()) << errors.Format();
            // Asks whether both paths lead to the same file, so the located path may be spelled
            // differently, for instance with a "." still in it.
            EXPECT_TRUE(std::filesystem::equivalent(*located, FixtureAssets() / "notes" / "hello.json"));
            EXPECT_TRUE(errors.Empty());
        } else {
            EXPECT_FALSE(located.has_value());
            ASSERT_EQ(errors.Count(), 1u);
            EXPECT_EQ(errors.All()[0].file, c.name);
            EXPECT_EQ(errors.All()[0].reason, c.reason);
        }
    }
}

TEST_F(AssetLibraryTest, LoadsEachAssetOnceAndNamesIt) {
    // The counter is static and shared with other tests in the same run, so only the difference is
    // checked.
    const int before = Note::loads;
    platform::LoadErrors errors;
    const auto first = Library().Load<Note>("notes/hello.json", errors);
    const auto again = Library().Load<Note>("notes/hello.json", errors);
    ASSERT_NE(first, nullptr) << errors.Format();
    EXPECT_EQ(first, again);
    EXPECT_EQ(Note::loads, before + 1);
    EXPECT_EQ(first->AssetName(), "notes/hello.json");
    EXPECT_EQ(first->text, "hello");

    Library().Clear();
    const auto reloaded = Library().Load<Note>("notes/hello.json", errors);
    EXPECT_NE(reloaded, first) << "after Clear the file is read again";
    EXPECT_EQ(Note::loads, before + 2);
    EXPECT_TRUE(errors.Empty());
}

// Three failing loads leave two lines: the second request for the bad file returns null without
// another entry. The lines stand in the order of the first failures.
TEST_F(AssetLibraryTest, AFailureIsRememberedAndReportedOnce) {
    platform::LoadErrors errors;
    EXPECT_EQ(Library().Load<Note>("notes/bad.json", errors), nullptr);
    EXPECT_EQ(Library().Load<Note>("notes/bad.json", errors), nullptr);
    EXPECT_EQ(Library().Load<Note>("notes/missing.json", errors), nullptr);
    std::vector<std::string> lines;
    for (const platform::LoadError& error : errors.All()) {
        lines.push_back(error.Format());
    }
    EXPECT_THAT(lines, ElementsAre("notes/bad.json: /text: a note has a \"text\" string",
                                   "notes/missing.json: no such file"));
}

TEST_F(AssetLibraryTest, OneFileMayServeTwoKindsOfAsset) {
    platform::LoadErrors errors;
    // The note goes first so that a result is already kept under this name when the same file is
    // asked for as a template.
    EXPECT_NE(Library().Load<Note>("notes/hello.json", errors), nullptr);
    EXPECT_EQ(Library().Load<platform::Template>("notes/hello.json", errors), nullptr)
        << "the cache is kept per kind: a note is no template";
    EXPECT_THAT(errors.Format(), ::testing::HasSubstr("a template file is an object with a \"root\" object"));
}

}  // namespace
}  // namespace datatest
