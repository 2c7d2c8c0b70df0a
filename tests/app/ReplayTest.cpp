/*
 * Checks that a replay survives being written as JSON and read back, that its per-frame times are
 * stored compactly, and that damaged documents are refused with the place of the fault. Sample
 * builds one valid replay of seven frames that most of the tests share. The malformed cases change
 * a single member of it, so the seven frames and the frame numbers of its inputs and checkpoints
 * are part of what those cases rely on.
 */
#include "app/Replay.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace app {
namespace {

using ::testing::Contains;
using Json = platform::Json;

Replay Sample() {
    Replay replay;
    replay.version = "1.2.3";
    replay.scene = "2";
    replay.screen = {540.0f, 960.0f};
    replay.prefs = {{"CurrentLevel", 2}};
    // The negative seed shows that the sign is kept through the text.
    replay.bot = BotSettings{BotKind::Aim, 0.3, 12.5, -7};
    replay.input = Json::parse(R"([{"at": 0.5, "tap": [540, 960]}])");
    replay.physicsStepCap = 100;
    // Seven frames: a run of three, a value with many digits, a zero, and a run of two at 1/3, the
    // longest frame accepted. Both ends of the allowed range are thus covered.
    replay.deltas = {1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0, 0.017301234567891234, 0.0, 1.0 / 3.0, 1.0 / 3.0};
    // The members are frame, kind, pointer, key and screen, and the kind tells which of the last
    // three counts; the others are fillers, such as Space in the screen entry. Frames must not
    // fall, but two inputs may share one, as both do in frame 2.
    replay.inputs = {
        {2, ReplayInputEvent::Kind::Pointer, {platform::PointerAction::Down, {12.5f, 3.25f}, 0}, {}, {}},
        {2, ReplayInputEvent::Kind::Pointer, {platform::PointerAction::Up, {12.5f, 3.25f}, 0}, {}, {}},
        {4, ReplayInputEvent::Kind::Key, {}, platform::Key::D, {}},
        {6, ReplayInputEvent::Kind::Screen, {}, platform::Key::Space, {720.0f, 1280.0f}},
    };
    // One hash begins with a zero digit and the others have the top bit set, so a lost leading
    // zero or a pass through a signed or floating-point number would show.
    replay.checkpoints = {{3, 0x0123456789abcdefull}, {6, 0xfedcba9876543210ull}};
    replay.hash = 0x8000000000000001ull;
    return replay;
}

std::vector<std::string> Lines(const platform::LoadErrors& errors) {
    std::vector<std::string> lines;
    for (const platform::LoadError& error : errors.All()) {
        lines.push_back(error.Format());
    }
    return lines;
}

// Through text and back, as a file would: every value survives exactly, the deltas to the last bit.
TEST(Replay, SurvivesItsJsonTextExactly) {
    const Replay original = Sample();
    platform::LoadErrors errors;
    // Dumping and parsing again puts the values through real text; handing over the JSON object
    // directly would not test how numbers are printed.
    const auto read = Replay::Parse(Json::parse(original.ToJson().dump()), "r.json", errors);
    ASSERT_TRUE(read) << errors.Format();
    EXPECT_EQ(read->ToJson(), original.ToJson());
    EXPECT_EQ(read->deltas, original.deltas);
    ASSERT_TRUE(read->bot);
    // Comparing the two JSON forms cannot reveal a member that ToJson leaves out, so a few are
    // read directly as well.
    EXPECT_EQ(read->bot->seed, -7);
    EXPECT_EQ(read->inputs[1].pointer.action, platform::PointerAction::Up);
    EXPECT_EQ(read->inputs[3].screen, (platform::Vec2{720.0f, 1280.0f}));
}

// Runs of one delta become one entry; a changing delta stays one number a frame.
TEST(Replay, WritesRunsOfOneDeltaAsOneEntry) {
    const Json deltas = Json::parse(Sample().ToJson()["deltas"].dump());
    // Seven frames shrink to four entries: [1/60, 3], the single value, 0.0 and [1/3, 2]. A value
    // that occurs once stays a bare number instead of becoming a run of 1.
    EXPECT_EQ(deltas, Json::parse("[[" + Json(1.0 / 60.0).dump() + ", 3], 0.017301234567891234, 0.0, [" +
                                  Json(1.0 / 3.0).dump() + ", 2]]"));
}

// Five minutes of windowed play, a different delta every frame and a tap a second, stays well under
// a megabyte.
TEST(Replay, FiveMinutesOfWindowedPlayStayUnderAMegabyte) {
    Replay replay;
    for (int frame = 1; frame <= 5 * 60 * 60; ++frame) {
        // The growing term makes neighbouring frames differ, so no runs can be folded and the
        // 18000 frames take their largest form.
        replay.deltas.push_back(1.0 / 60.0 + frame * 1e-9);
        // One frame in 60 adds a press and a checkpoint, 300 of each over the whole replay.
        if (frame % 60 == 0) {
            const platform::PointerInput press{platform::PointerAction::Down, {523.5f, 1417.5f}, 0};
            replay.inputs.push_back({static_cast<std::uint64_t>(frame), ReplayInputEvent::Kind::Pointer, press, {}, {}});
            replay.checkpoints.push_back({static_cast<std::uint64_t>(frame), 0xffffffffffffffffull});
        }
    }
    // The limit is 614400 bytes, or about 34 bytes a frame with the inputs and checkpoints
    // included.
    EXPECT_LT(replay.ToJson().dump().size(), 600u * 1024u);
}

struct MalformedCase {
    std::string name;
    std::string key;    // the member to change
    std::string value;  // its new JSON text, or "" to remove it
    std::string line;  // the error after "r.json: "
};

class MalformedReplay : public ::testing::TestWithParam<MalformedCase> {};

// Starts from a valid document and spoils one member, so that the expected error can be traced to
// that change alone.
TEST_P(MalformedReplay, IsReportedWithFileAndPlace) {
    const MalformedCase& entry = GetParam();
    Json document = Json::parse(Sample().ToJson().dump());
    // An empty string is not valid JSON text, so it is free to mean that the member is removed.
    if (entry.value.empty()) {
        document.erase(entry.key);
    } else {
        document[entry.key] = Json::parse(entry.value);
    }
    platform::LoadErrors errors;
    EXPECT_FALSE(Replay::Parse(document, "r.json", errors));
    // A bad delta also leaves the frame count off: what follows from the fault may be said too.
    EXPECT_THAT(Lines(errors), Contains("r.json: " + entry.line));
}

// Most replacement deltas still give seven frames, as [[0.5, 7]] does, so that the fault under
// test is the value and not the count. Input frame 8 and frame count 8 are each one past the end.
// The checkpoint case repeats frame 4, because checkpoints have to rise strictly while inputs may
// share a frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedReplay,
    ::testing::Values(
        MalformedCase{"NotAReplay", "format", R"("stillshot-map")",
                      "/format: expected \"stillshot-replay\": this is not a replay file"},
        MalformedCase{"NewerFormat", "formatVersion", "2", "/formatVersion: this program reads replay format 1, not 2"},
        MalformedCase{"MissingHash", "hash", "", "missing \"hash\""},
        MalformedCase{"ShortHash", "hash", R"("abc")", "/hash: expected a hash of 16 hex digits"},
        MalformedCase{"NegativeDelta", "deltas", "[0.01, -0.01, 0.01, 0.01, 0.01, 0.01, 0.01]",
                      "/deltas/1: expected a frame's seconds from 0 to 1/3"},
        MalformedCase{"DeltaPastTheClamp", "deltas", "[[0.5, 7]]", "/deltas/0: expected a frame's seconds from 0 to 1/3"},
        MalformedCase{"RunOfNoFrames", "deltas", "[[0.01, 0], [0.01, 7]]",
                      "/deltas/0: expected [seconds, count] with a count from 1 up"},
        MalformedCase{"FrameCountOff", "frames", "8", "/frames: expected the number of frames the deltas give, 7"},
        MalformedCase{"InputsOutOfOrder", "inputs", R"([[3, "key", "D"], [2, "key", "D"]])",
                      "/inputs/1: inputs go in frame order: frame 2 follows frame 3"},
        MalformedCase{"UnknownInput", "inputs", R"([[3, "wheel", 1]])",
                      "/inputs/0: unknown input 'wheel'; the inputs are down, up, key and screen"},
        MalformedCase{"UnknownKey", "inputs", R"([[3, "key", "F13"]])", "/inputs/0: expected [frame, \"key\", a key name]"},
        MalformedCase{"PointerWithoutId", "inputs", R"([[3, "down", 1, 2]])",
                      "/inputs/0: expected [frame, \"down\"|\"up\", x, y, pointer id]"},
        MalformedCase{"InputPastTheEnd", "inputs", R"([[8, "key", "D"]])",
                      "an input or checkpoint lies past the last of the 7 frames"},
        MalformedCase{"CheckpointsFalling", "checkpoints", R"([[4, "0000000000000000"], [4, "0000000000000000"]])",
                      "/checkpoints/1: expected [frame, hash] with frames rising from 1"},
        MalformedCase{"UnknownBot", "bot", R"({"kind": "sniper", "reaction": 0, "error": 0, "seed": 1})",
                      "/bot: \"kind\" expects a bot kind, aim or passive, got 'sniper'"},
        MalformedCase{"ScreenOfNothing", "screen", "[0, 960]", "/screen: expected [width, height] in pixels, each at least 1"},
        MalformedCase{"StepCapOfNone", "physicsStepCap", "0", "/physicsStepCap: expected null or a number of steps from 1 up"},
        MalformedCase{"PrefsAsList", "prefs", "[]", "/prefs: expected the preferences as an object, got an array"}),
    testing_support::CaseName{});

}  // namespace
}  // namespace app
