/*
 * Checks that a label writes one trace record for each real change of its text, by running an
 * engine whose trace goes to a string stream and reading the records back as JSON.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/TextLabel.h"
#include "support/TestEngine.h"
#include "support/TestEngine.h"

namespace {

using testing_support::QuietSettings;
using testing_support::TemporaryFolder;

// Flushes first so that records still held by the trace reach the stream, then parses one JSON
// document a line; a malformed line throws and fails the test.
std::vector<nlohmann::json> Records(platform::Engine& engine, const std::ostringstream& out) {
    engine.GetTrace().Flush();
    std::vector<nlohmann::json> records;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        records.push_back(nlohmann::json::parse(line));
    }
    return records;
}

TEST(TextLabelTrace, EveryChangeOfTheTextIsTracedWithThePathAndOnlyChangesAre) {
    TemporaryFolder folder;
    std::ostringstream out;
    platform::EngineSettings settings = QuietSettings(folder);
    // The engine keeps writing to `out`, which is declared before it and so outlives it. With
    // "text" as the sole kind, the record count below counts text changes alone.
    settings.traceStream = &out;
    settings.traceKinds = {"text"};
    auto engine = testing_support::MakePlatformEngine(settings);
    platform::Scene& scene = engine->Scenes().LoadEmpty("Menu");
    platform::SceneObject& title = scene.CreateObject("Title");
    auto& label = scene.CreateObject("Level", &title.GetTransform()).AddComponent<platform::TextLabel>();

    engine->Tick(1.0 / 60.0);
    label.SetText("LEVEL 3");
    // The same text again adds no record, while the empty text after the second tick is a change
    // like any other.
    label.SetText("LEVEL 3");
    engine->Tick(1.0 / 60.0);
    label.SetText("");
    EXPECT_EQ(label.Text(), "");

    const auto records = Records(*engine, out);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["kind"], "text");
    EXPECT_EQ(records[0]["frame"], 1);
    EXPECT_EQ(records[0]["object"], "Title/Level");
    EXPECT_EQ(records[0]["value"], "LEVEL 3");
    EXPECT_EQ(records[1]["frame"], 2);
    EXPECT_EQ(records[1]["value"], "");
}

}  // namespace
