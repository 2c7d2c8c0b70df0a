/*
 * Checks how JSON input scripts are parsed, when their actions fall due and what the actions do to
 * the engine. Broken scripts are judged by the lines they leave in a LoadErrors. Sound ones are
 * drained through TakeDue with a frame number and real seconds, so timing can be tested without an
 * engine. The later tests work further out: a headless Runner with a watching component shows in
 * which frames keys arrive, Prepare refuses a bad script, and ScriptedInput turns a tap into
 * pointer events.
 */
#include "app/InputScript.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/ScriptedInput.h"
#include "platform/core/Behaviour.h"
#include "platform/engine/Engine.h"
#include "support/GameTestEngine.h"

namespace app {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Json = platform::Json;

// The macro has to be defined as a string by the build.
const std::filesystem::path Fixtures = std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "app";

// Flattens the errors to plain strings, so that gmock's container matchers can compare whole lines
// and print them when they differ.
std::vector<std::string> Lines(const platform::LoadErrors& errors) {
    std::vector<std::string> lines;
    for (const platform::LoadError& error : errors.All()) {
        lines.push_back(error.Format());
    }
    return lines;
}

// The expected line leaves out the file name, which the loop puts back. It starts with a JSON
// pointer to the faulty value, or directly with the message when the script as a whole is not a
// list.
struct MalformedCase {
    std::string script;
    std::string line;  // after "input.json: "
};

TEST(InputScript, MalformedActionsAreReportedWithFileAndPointer) {
    // Several rows share these two texts. They are compared as whole lines, so a change of wording
    // in the parser has to be repeated here.
    const std::string tapShape = "expected [x, y] in screen pixels or {\"object\": PATH, \"camera\": PATH}";
    const std::string keyName = "expected a key name such as \"D\", \"7\", \"Space\" or \"Escape\"";
    // Pointers count from 0: in the first row the third action has a tap with one number, so the
    // line starts with /2/tap, though two sound actions precede it. Faults in a value point at its
    // key, while a missing or doubled key points at the action, as in "/0: an action has either".
    const std::vector<MalformedCase> cases = {
        {R"([{"at": 0, "key": "D"}, {"frame": 1, "key": "A"}, {"at": 1, "tap": [1]}])",
         "/2/tap: " + tapShape},
        {R"([{"at": 1, "tap": [1, "2"]}])", "/0/tap: " + tapShape},
        {R"([{"at": 1, "tap": {"object": "Hero"}}])", "/0/tap: " + tapShape},
        {R"([{"at": 1, "tap": {"object": "Hero", "camera": "Cam", "extra": 1}}])", "/0/tap: " + tapShape},
        {R"([{"at": 1, "tap": {"object": 5, "camera": "Cam"}}])", "/0/tap: " + tapShape},
        {R"([{"at": -1, "key": "D"}])", "/0/at: expected real seconds from 0 up"},
        {R"([{"at": "1", "key": "D"}])", "/0/at: expected real seconds from 0 up"},
        {R"([{"frame": 0, "key": "D"}])", "/0/frame: expected a frame number from 1 up"},
        {R"([{"frame": 1.5, "key": "D"}])", "/0/frame: expected a frame number from 1 up"},
        {R"([{"frame": "9", "key": "D"}])", "/0/frame: expected a frame number from 1 up"},
        {R"([{"key": "D"}])", "/0: an action has either \"at\" (real seconds) or \"frame\""},
        {R"([{"at": 1, "frame": 2, "key": "D"}])",
         "/0: an action has either \"at\" (real seconds) or \"frame\""},
        {R"([{"at": 1}])", "/0: an action does exactly one of tap, click or key"},
        {R"([{"at": 1, "key": "D", "click": "Menu/Play"}])",
         "/0: an action does exactly one of tap, click or key"},
        {R"([{"at": 1, "key": "Shift"}])", "/0/key: " + keyName},
        {R"([{"at": 1, "key": "d"}])", "/0/key: " + keyName},
        {R"([{"at": 1, "key": 5}])", "/0/key: " + keyName},
        {R"([{"at": 1, "click": ""}])", "/0/click: expected the path of a UI element"},
        {R"([{"at": 1, "click": 5}])", "/0/click: expected the path of a UI element"},
        {R"([{"at": 1, "jump": true}])",
         "/0/jump: unknown key 'jump'; expected one of at, frame, tap, click, key"},
        {R"([{"at": 1, "key": "D"}, 5])", "/1: an action is a JSON object"},
        {R"({"at": 1, "key": "D"})", "an input script is a JSON list of actions"},
        {R"("taps")", "an input script is a JSON list of actions"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.script);
        platform::LoadErrors errors;
        // The text is valid JSON in these rows, so Json::parse succeeds and the refusal has to
        // come from InputScript::Parse. Contains lets a script produce further lines beside the
        // expected one.
        EXPECT_FALSE(InputScript::Parse(Json::parse(c.script), "input.json", errors).has_value());
        EXPECT_THAT(Lines(errors), Contains("input.json: " + c.line));
    }
}

// Parsing goes on after a bad action: indexes 0 and 2 are reported in script order and the sound
// action at index 1 adds nothing. ElementsAre also fails on an extra line, which Contains would
// let through.
TEST(InputScript, EveryBadActionIsReportedNotOnlyTheFirst) {
    platform::LoadErrors errors;
    EXPECT_FALSE(InputScript::Parse(Json::parse(R"([{"at": -1, "key": "D"}, {"frame": 2, "key": "D"},
                                                    {"frame": 0, "key": "D"}])"),
                                    "input.json", errors)
                     .has_value());
    EXPECT_THAT(Lines(errors), ElementsAre("input.json: /0/at: expected real seconds from 0 up",
                                           "input.json: /2/frame: expected a frame number from 1 up"));
}

// Parse is told which name to put in its errors, whereas Load takes it from the path, written in
// full.
TEST(InputScript, LoadNamesTheFileInItsErrors) {
    platform::LoadErrors errors;
    const auto file = Fixtures / "bad-input.json";
    EXPECT_FALSE(InputScript::Load(file, errors).has_value());
    EXPECT_THAT(Lines(errors), ElementsAre(file.string() +
                                           ": /2/tap: expected [x, y] in screen pixels or {\"object\": PATH, "
                                           "\"camera\": PATH}"));
    // A second collector is needed, because ElementsAre would otherwise also find the line from
    // the first file.
    platform::LoadErrors missing;
    EXPECT_FALSE(InputScript::Load(Fixtures / "absent.json", missing).has_value());
    EXPECT_THAT(Lines(missing), ElementsAre((Fixtures / "absent.json").string() + ": no such file"));
}

TEST(InputScript, ReadsEachKindOfAction) {
    platform::LoadErrors errors;
    auto script = InputScript::Parse(Json::parse(R"([
        {"at": 0.5, "tap": [540, 960.5]},
        {"frame": 3, "tap": {"object": "Enemy/Head", "camera": "Main Camera"}},
        {"at": 2, "click": "Canvas/Play"},
        {"frame": 4, "key": "Escape"}
    ])"),
                                     "input.json", errors);
    ASSERT_TRUE(script.has_value()) << errors.Format();
    // Frame 1000 and 1000 s lie beyond the four actions, so a single call hands them all out, in
    // script order even though "at" and "frame" alternate.
    const std::vector<InputAction> all = script->TakeDue(1000, 1000.0);
    // Stops here on a wrong count, since the lines below index up to 3.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].kind, InputAction::Kind::TapPoint);
    // 540, 960.5 and 0.5 are exact in binary, so plain equality works without a tolerance.
    EXPECT_EQ(all[0].point, platform::Vec2(540, 960.5f));
    EXPECT_EQ(all[0].at, 0.5);
    EXPECT_EQ(all[1].kind, InputAction::Kind::TapObject);
    EXPECT_EQ(all[1].object, "Enemy/Head");
    EXPECT_EQ(all[1].camera, "Main Camera");
    EXPECT_EQ(all[1].frame, 3);
    EXPECT_EQ(all[2].kind, InputAction::Kind::Click);
    EXPECT_EQ(all[2].object, "Canvas/Play");
    EXPECT_EQ(all[3].kind, InputAction::Kind::Key);
    EXPECT_EQ(all[3].key, platform::Key::Escape);
    EXPECT_THAT(script->TakeDue(2000, 2000.0), IsEmpty()) << "each action is handed out once";
}

TEST(InputScript, ActionsFallDueInTheirFrameOrAtTheirTime) {
    platform::LoadErrors errors;
    // A stands first in the script but falls due later than B, so the expected order follows time
    // and not the script.
    auto script = InputScript::Parse(Json::parse(R"([{"at": 0.5, "key": "A"}, {"frame": 3, "key": "B"}])"),
                                     "input.json", errors);
    ASSERT_TRUE(script.has_value()) << errors.Format();
    std::vector<std::string> due;
    double real = 0.0;
    // Frames count from 1, as in scripts. The time is advanced before asking, so frame 30 is asked
    // with about 30/60 = 0.5 s. Running on to 40 would show an action that came late or was handed
    // out twice.
    for (std::uint64_t frame = 1; frame <= 40; ++frame) {
        real += 1.0 / 60.0;
        for (const InputAction& action : script->TakeDue(frame, real)) {
            due.push_back(std::string(platform::KeyName(action.key)) + " in " + std::to_string(frame));
        }
    }
    // 30 frames of 1/60 s sum to 0.5 only up to rounding; the action is due in frame 30, not 31.
    EXPECT_THAT(due, ElementsAre("B in 3", "A in 30"));
}

// Records, in each of its every-frame calls, the keys that went down in that frame.
class KeyWatcher : public platform::Behaviour {
public:
    // Looks at five keys and misses others, so a key added to the fixture script must be added
    // here too. Within a frame the order of this list decides the order of the records: Space
    // comes before Escape, and D before 7.
    void OnFrame() override {
        for (const platform::Key key : {platform::Key::A, platform::Key::D, platform::Key::Space,
                                        platform::Key::Digit7, platform::Key::Escape}) {
            if (GetKeyboard().WentDown(key)) {
                seen.push_back(std::string(platform::KeyName(key)) + " in " +
                               std::to_string(GetTime().FrameCount()));
            }
        }
    }
    std::vector<std::string> seen;
};

TEST(InputScript, KeysReachTheKeyboardInTheirFrameOnly) {
    testing_support::TemporaryFolder folder;
    RunOptions options;
    options.assets = STILLSHOT_SOURCE_ASSETS;
    options.scene = (Fixtures / "KeyWatch.json").string();
    options.frames = 10;
    options.input = Fixtures / "keys.json";
    // A path in the temporary folder keeps this run from sharing a preferences file with other
    // runs.
    options.prefs = folder.Path() / "prefs.json";
    Runner run;
    std::string error;
    ASSERT_TRUE(run.Prepare(options, FramePacing::Fixed, error)) << error;
    // Must come before RunHeadless, so that the type is known while the frames run. The test never
    // adds the component itself; it relies on the loaded scene to bring one.
    run.GetEngine().Types().Register<KeyWatcher>("KeyWatcher");
    run.GetEngine().GetLog().SetEcho(false);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run.RunHeadless(out, err), 0) << err.str();

    const KeyWatcher* watcher = run.GetEngine().FindComponent<KeyWatcher>();
    // Without a watcher there is nothing to read, and the next check would dereference null.
    ASSERT_NE(watcher, nullptr);
    // Frame N is the N-th tick; "at": 0.1 falls in the first frame whose real time reaches 0.1 s.
    EXPECT_THAT(watcher->seen, ElementsAre("Space in 1", "Escape in 1", "D in 3", "7 in 3", "A in 6"));
    // The last expected key falls in frame 6, so this shows that the run went on to its full
    // length.
    EXPECT_THAT(out.str(), HasSubstr("ran 10 frames"));
}

// The script is read during Prepare, so the failure shows there and RunHeadless is not called. The
// error comes back as a block of text, which is why this line ends in a newline.
TEST(InputScript, ABadScriptStopsTheRunBeforeItStarts) {
    RunOptions options;
    options.input = Fixtures / "bad-input.json";
    Runner run;
    std::string error;
    EXPECT_FALSE(run.Prepare(options, FramePacing::Fixed, error));
    EXPECT_EQ(error,
              (Fixtures / "bad-input.json").string() +
                  ": /2/tap: expected [x, y] in screen pixels or {\"object\": PATH, \"camera\": PATH}\n");
}

TEST(InputScript, TapsBecomeAPressAndAReleaseAtThePoint) {
    testing_support::GameTestEngine test;
    InputAction tap;
    tap.kind = InputAction::Kind::TapPoint;
    tap.point = {120, 340};
    // The script is empty because Apply is called directly, with no frame or time involved. The
    // ScriptedInput is gone after this statement, so the events have to be waiting in the engine's
    // pointer queue.
    ScriptedInput(*test.engine, InputScript{}).Apply(tap);
    const std::vector<platform::PointerInput> inputs = test.engine->Pointer().Take();
    // One Apply queues both halves of the tap. Their order matters: the press comes first, and
    // both lie at the same point.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].action, platform::PointerAction::Down);
    EXPECT_EQ(inputs[1].action, platform::PointerAction::Up);
    EXPECT_EQ(inputs[0].position, platform::Vec2(120, 340));
    EXPECT_EQ(inputs[1].position, platform::Vec2(120, 340));
}

}  // namespace
}  // namespace app
