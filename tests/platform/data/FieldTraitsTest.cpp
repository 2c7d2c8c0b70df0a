/*
 * Checks how each kind of authored field is read from scene JSON into a component and printed
 * back. Cases are put on a `Probe` through `BuildWith`, which makes a new scene each time, and are
 * then examined either as printed JSON, as the values in the component, or as error lines.
 * Together the tests pin down the printed form, its ability to be read again, the exact place and
 * reason of each error, and that a failed read leaves the field's default.
 */
#include "platform/data/FieldTraits.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"

namespace datatest {
namespace {

using ::testing::Contains;

// Equal JSON, numbers within `tolerance` (colours from hex digits and Euler angles read back are
// not exact).
bool NearJson(const Json& a, const Json& b, double tolerance = 1e-4) {
    // Numbers are compared before the types, because JSON keeps integers and floating-point
    // numbers as different types: an expected 1 must match a printed 1.0.
    if (a.is_number() && b.is_number()) {
        return std::abs(a.get<double>() - b.get<double>()) <= tolerance;
    }
    // Equal sizes are needed by both branches below. The array loop can index `b` without running
    // past its end, and the object loop can check keys in one direction only, since no extra key
    // can hide in `b`.
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!NearJson(a[i], b[i], tolerance)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_object()) {
        for (const auto& [key, value] : a.items()) {
            // The `contains` test has to come first: `b` is const, and looking up a missing key
            // with `[]` on a const JSON object is undefined.
            if (!b.contains(key) || !NearJson(value, b[key], tolerance)) {
                return false;
            }
        }
        return true;
    }
    // What is left, such as strings, booleans and null, has to match exactly.
    return a == b;
}

// A field, the JSON given to it and the JSON it must print. The two differ where printing
// normalises a value.
struct RoundTripCase {
    std::string field;
    Json authored;
    Json written;
};

class FieldTraitsTest : public DataTest {};

TEST_F(FieldTraitsTest, EveryKindReadsAndPrintsBack) {
    // The hex pair 80 is 128, and 128 / 255 is about 0.50196. Writing 0.5 instead would miss by
    // about 0.002, more than the 0.0001 that `NearJson` allows.
    const double half = 128.0 / 255.0;
    // The layer list 0 to 31 that a mask with all 32 bits set prints as.
    const Json allLayers = [] {
        Json layers = Json::array();
        for (int i = 0; i < 32; ++i) {
            layers.push_back(i);
        }
        return layers;
    }();
    // Several cases show the normal form that printing settles on. The mask 9 is 1 + 8, so it
    // prints as layers 0 and 3; the angles -90 and 370 come back as 270 and 10; a colour of three
    // parts gains an alpha of 1; and a reference such as "#a/Child" becomes a path of names with
    // the component type, "A/Child:Marker".
    const std::vector<RoundTripCase> cases = {
        {"_speed", 2.5, 2.5},
        {"_speed", 3, 3.0},
        {"_speed", 1.7014118346046923e38, 1.7014118346046923e38},  // 2^127, exact in a float
        {"_weight", 1e300, 1e300},
        {"_weight", -0.125, -0.125},
        {"_count", 7, 7},
        {"_count", -3, -3},
        {"_count", 4.0, 4},
        {"_count", -2147483648ll, -2147483648ll},
        {"_flags", 4294967295u, 4294967295u},
        {"_flags", 4000000000u, 4000000000u},
        {"_on", true, true},
        {"_label", "hello", "hello"},
        {"_label", "", ""},
        {"_trajectory", "JumpCurve", "JumpCurve"},
        {"_trajectory", "BezierCurve", "BezierCurve"},
        {"_size", {1.5, -2}, {1.5, -2.0}},
        {"_offset", {1, 2, 3}, {1.0, 2.0, 3.0}},
        {"_turn", {10, 20, 30}, {10, 20, 30}},
        {"_turn", {-90, 370, 0}, {270, 10, 0}},
        {"_tint", {1, 0.5, 0}, {1, 0.5, 0, 1}},
        {"_tint", {0.25, 0.5, 0.75, 0.5}, {0.25, 0.5, 0.75, 0.5}},
        {"_tint", "#FF8000", {1, half, 0, 1}},
        {"_tint", "#00ff0080", {0, 1, 0, half}},
        {"_mask", {0, 3, 8}, {0, 3, 8}},
        {"_mask", 9, {0, 3}},
        {"_mask", Json::array(), Json::array()},
        {"_mask", 4294967295u, allLayers},
        {"_target", "#a", "A"},
        {"_target", "#a/Child/Sub", "A/Child/Sub"},
        {"_target", nullptr, nullptr},
        {"_marker", "#a/Child:Marker", "A/Child:Marker"},
        {"_marker", "#a/Child", "A/Child:Marker"},
        {"_marker", "#m", "M:Marker"},
        {"_marker", nullptr, nullptr},
        {"_weights", {1, 2.5}, {1.0, 2.5}},
        {"_counts", {1, 2, 3}, {1, 2, 3}},
        {"_labels", {"x", "y"}, {"x", "y"}},
        {"_trajectories", {"Direct", "JumpCurve"}, {"Direct", "JumpCurve"}},
        {"_points", {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}}},
        {"_turns", {{0, 90, 0}, {45, 0, 0}}, {{0, 90, 0}, {45, 0, 0}}},
        {"_tints", {"#000000", {1, 1, 1}}, {{0, 0, 0, 1}, {1, 1, 1, 1}}},
        {"_targets", {"#a/Child", "#b", nullptr}, {"A/Child", "B", nullptr}},
        {"_markers", {"#a/Child", "#m:Marker"}, {"A/Child:Marker", "M:Marker"}},
        {"_note", "notes/hello.json", "notes/hello.json"},
        {"_note", nullptr, nullptr},
        {"_notes", {"notes/hello.json", "notes/other.json"}, {"notes/hello.json", "notes/other.json"}},
        {"_onClick",
         {{{"target", "#m:Marker"}, {"method", "Ping"}}},
         {{{"target", "M:Marker"}, {"method", "Ping"}}}},
        {"_onClick",
         {{{"target", "#m"}, {"method", "SetValue"}, {"argument", 3}}},
         {{{"target", "M:Marker"}, {"method", "SetValue"}, {"argument", 3}}}},
    };
    // Each case sets one field in a scene of its own, so a value from an earlier case cannot make
    // a later one pass.
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.field + " = " + c.authored.dump());
        // A refused build ends the whole test here, as printing a field that was not read would
        // only add misleading failures.
        ASSERT_TRUE(BuildWith("Probe", {{c.field, c.authored}})) << errors.Format();
        const Json written = Written(Get<Probe>("A"), c.field);
        EXPECT_TRUE(NearJson(written, c.written)) << written.dump();
    }
}

TEST_F(FieldTraitsTest, ValuesLandInTheFields) {
    // Round trips alone would miss a reader and a printer that are wrong in matching ways, so this
    // test looks at the stored values directly.
    ASSERT_TRUE(BuildWith("Probe", {{"_trajectory", "JumpCurve"},
                                    {"_tint", "#336699CC"},
                                    {"_mask", {2, 31}},
                                    {"_turn", {0, 90, 0}},
                                    {"_target", "#a/Child/Sub"},
                                    {"_marker", "#a/Child"},
                                    {"_targets", {"#m", nullptr}},
                                    {"_markers", {"#m", "#a/Child:Marker"}},
                                    {"_note", "notes/hello.json"}}))
        << errors.Format();
    const Probe& probe = Get<Probe>("A");
    EXPECT_EQ(probe._trajectory, Trajectory::JumpCurve);
    // Each pair of hex digits is divided by 255: 0x33 is 51, giving 0.2, and the others give 0.4,
    // 0.6 and 0.8. Four different values reveal swapped channels.
    EXPECT_FLOAT_EQ(probe._tint.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(probe._tint.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(probe._tint.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(probe._tint.a, 0xCC / 255.0f);
    // Layer n is bit n, so layers 2 and 31 give 4 + 2147483648. The unsigned 1u matters for bit
    // 31, which is the sign bit of an int.
    EXPECT_EQ(probe._mask.bits, (1u << 2) | (1u << 31));
    // A turn of 90 degrees about y takes the z axis to the x axis. Comparing the turned vector
    // avoids comparing quaternions, where q and -q are the same rotation.
    EXPECT_LT(glm::length(probe._turn * platform::Vec3(0, 0, 1) - platform::Vec3(1, 0, 0)), 1e-5f);
    // References are compared by address: the field must point at the very object in this scene,
    // not at one that looks the same.
    EXPECT_EQ(probe._target, &Find("A/Child/Sub"));
    EXPECT_EQ(probe._marker, &Get<Marker>("A/Child"));
    // A null entry keeps its position in the list rather than being dropped.
    EXPECT_EQ(probe._targets, (std::vector<platform::SceneObject*>{&Find("M"), nullptr}));
    EXPECT_EQ(probe._markers, (std::vector<Marker*>{&Get<Marker>("M"), &Get<Marker>("A/Child")}));
    // Stops the test before the next line would dereference a null pointer.
    ASSERT_NE(probe._note, nullptr);
    EXPECT_EQ(probe._note->text, "hello");
}

TEST_F(FieldTraitsTest, PrintedValuesReadBackTheSame) {
    // References and calls are left out, since they print as paths like "A/Child", without the "#"
    // that reading a reference requires. The slash and tilde in the label check that a value is
    // not escaped the way a key in an error's place is.
    const Json authored = {{"_speed", 1.25},
                           {"_count", 12},
                           {"_flags", 7},
                           {"_on", true},
                           {"_label", "slash/and~tilde"},
                           {"_trajectory", "BezierCurve"},
                           {"_size", {3, 4}},
                           {"_offset", {-1, 0.5, 2}},
                           {"_turn", {30, 200, 350}},
                           {"_tint", "#80402010"},
                           {"_mask", {1, 9, 30}},
                           {"_weights", {0.5, 0.25}},
                           {"_trajectories", {"JumpCurve"}},
                           {"_points", {{1, 1, 1}}},
                           {"_turns", {{10, 0, 20}}},
                           {"_tints", {{0.1, 0.2, 0.3}}},
                           {"_notes", {"notes/other.json"}}};
    ASSERT_TRUE(BuildWith("Probe", authored)) << errors.Format();
    // The printed values are gathered before the second build, because that build replaces the
    // scene they are read from.
    Json printed;
    for (const auto& [field, value] : authored.items()) {
        printed[field] = Written(Get<Probe>("A"), field);
    }
    ASSERT_TRUE(BuildWith("Probe", printed)) << errors.Format();
    for (const auto& [field, value] : printed.items()) {
        // The second printing is compared with the first, not with the authored JSON, which may be
        // in another form: the tint "#80402010" prints as four numbers. What counts is that
        // printed values no longer change.
        EXPECT_TRUE(NearJson(Written(Get<Probe>("A"), field), value)) << field;
    }
}

// A field, a value it must refuse, and the error expected for it. The place has no leading slash,
// and includes the index when one list entry is at fault, as in "_weights/1".
struct BadValueCase {
    std::string field;
    Json authored;
    std::string place;  // below /objects/0/components/0
    std::string reason;
    std::string alsoReported = "";  // a further error line, for assets that cannot be loaded
};

TEST_F(FieldTraitsTest, BadValuesAreReportedWithFilePlaceAndReasonAndRefuseTheFile) {
    const std::string badColour = R"(expected a colour as [r, g, b], [r, g, b, a] or "#RRGGBB[AA]", found an array)";
    // Some limits sit just past the edge: layer 32 follows the last layer, 31, and 4294967296 is
    // 2^32, the first mask that needs a 33rd bit. The paths with ".." lead back to the same note
    // that "notes/hello.json" names, so they must be refused for how they are written and not
    // because the file is absent.
    const std::vector<BadValueCase> cases = {
        {"_count", 1.5, "_count", "expected a whole number, found a number"},
        {"_count", "3", "_count", "expected a whole number, found a string"},
        {"_count", true, "_count", "expected a whole number, found a boolean"},
        {"_count", 3000000000u, "_count",
         "expected a whole number from -2147483648 to 2147483647, found 3000000000"},
        {"_count", -3000000000ll, "_count",
         "expected a whole number from -2147483648 to 2147483647, found -3000000000"},
        {"_count", 1e10, "_count",
         "expected a whole number from -2147483648 to 2147483647, found 10000000000.0"},
        {"_count", 1e300, "_count", "expected a whole number, found a number"},
        {"_flags", -1, "_flags", "expected a whole number from 0 to 4294967295, found -1"},
        {"_speed", "fast", "_speed", "expected a number, found a string"},
        {"_speed", 1e39, "_speed", "the number 1e+39 is too large for this field"},
        {"_weights", {1, -1e300}, "_weights/1", "the number -1e+300 is too large for this field"},
        {"_on", 1, "_on", "expected true or false, found an integer"},
        {"_label", 5, "_label", "expected a string, found an integer"},
        {"_trajectory", "Jump", "_trajectory",
         "unknown value 'Jump'; expected Direct, BezierCurve, JumpCurve"},
        {"_trajectory", "jumpcurve", "_trajectory",
         "unknown value 'jumpcurve'; expected Direct, BezierCurve, JumpCurve"},
        {"_size", {1, 2, 3}, "_size", "expected a 2D vector as a list of 2 numbers, found an array"},
        {"_offset", {1, "2", 3}, "_offset", "expected a vector as a list of 3 numbers, found an array"},
        {"_offset", {{"x", 1}}, "_offset", "expected a vector as a list of 3 numbers, found an object"},
        {"_turn",
         {0, 90},
         "_turn",
         "expected Euler angles in degrees as a list of 3 numbers, found an array"},
        {"_tint", "#GG0000", "_tint", "expected a colour like \"#FF8800\" or \"#FF8800CC\", found '#GG0000'"},
        {"_tint", "#FFF", "_tint", "expected a colour like \"#FF8800\" or \"#FF8800CC\", found '#FFF'"},
        {"_tint", "FF8000", "_tint", "expected a colour like \"#FF8800\" or \"#FF8800CC\", found 'FF8000'"},
        {"_tint", {1, 2}, "_tint", badColour},
        {"_mask", {0, 32}, "_mask/1", "expected a layer number from 0 to 31"},
        {"_mask", -1, "_mask", "expected a list of layer numbers (0-31) or a bit mask, found an integer"},
        {"_mask", 4294967296ull, "_mask", "a layer mask has 32 bits"},
        {"_target", 5, "_target", "expected a reference like \"#id\", found an integer"},
        {"_target", "a", "_target", "reference 'a' must start with '#' and an id, as in \"#hero/Rig:Type\""},
        {"_target", "#nobody", "_target", "reference '#nobody': no object with id 'nobody'"},
        {"_target", "#a/Missing", "_target", "reference '#a/Missing': 'a' has no descendant 'Missing'"},
        {"_target", "#a/Child/Sub/Deeper", "_target",
         "reference '#a/Child/Sub/Deeper': 'a' has no descendant 'Child/Sub/Deeper'"},
        {"_target", "#a/Child:Marker", "_target",
         "reference '#a/Child:Marker': an object reference names no component type"},
        {"_marker", 3, "_marker", "expected a reference like \"#id:Type\", found an integer"},
        {"_marker", "#b", "_marker", "reference '#b': the object has no component of the field's type"},
        {"_marker", "#b:Other", "_marker", "reference '#b:Other': the named component has the wrong type"},
        {"_marker", "#a:Marker", "_marker", "reference '#a:Marker': object 'A' has no Marker"},
        {"_marker", "#m:Nope", "_marker", "reference '#m:Nope': unknown component type 'Nope'"},
        {"_weights", {1, "x"}, "_weights/1", "expected a number, found a string"},
        {"_weights", 3, "_weights", "expected a list, found an integer"},
        {"_targets", {"#a", "#zz"}, "_targets/1", "reference '#zz': no object with id 'zz'"},
        {"_markers",
         {"#m", "#b:Other"},
         "_markers/1",
         "reference '#b:Other': the named component has the wrong type"},
        {"_note", 5, "_note", "expected the path of a note, found an integer"},
        {"_note", "notes/missing.json", "_note", "cannot load a note 'notes/missing.json'",
         "notes/missing.json: no such file"},
        {"_note", "notes/bad.json", "_note", "cannot load a note 'notes/bad.json'",
         "notes/bad.json: /text: a note has a \"text\" string"},
        {"_note", "../data/notes/hello.json", "_note", "cannot load a note '../data/notes/hello.json'",
         "../data/notes/hello.json: an asset path may not leave the assets folder"},
        {"_note", "notes/../../data/notes/hello.json", "_note",
         "cannot load a note 'notes/../../data/notes/hello.json'",
         "notes/../../data/notes/hello.json: an asset path may not leave the assets folder"},
        {"_note", "/etc/hostname", "_note", "cannot load a note '/etc/hostname'",
         "/etc/hostname: an asset is named by a path below the assets folder"},
        {"_notes",
         {"notes/hello.json", ""},
         "_notes/1",
         "cannot load a note ''",
         ": an asset is named by a path below the assets folder"},
        {"_nope", 1, "_nope", "'Probe' has no authored field '_nope'"},
    };
    for (const BadValueCase& c : cases) {
        SCOPED_TRACE(c.field + " = " + c.authored.dump());
        EXPECT_FALSE(BuildWith("Probe", {{c.field, c.authored}}));
        // `Contains` is used because a case may yield further lines; an asset that fails to load
        // is reported both at the field and under the asset's own path.
        EXPECT_THAT(Lines(), Contains(std::string(SceneFile) + ": /objects/0/components/0/" + c.place + ": " +
                                      c.reason));
        if (!c.alsoReported.empty()) {
            EXPECT_THAT(Lines(), Contains(c.alsoReported));
        }
    }
}

TEST_F(FieldTraitsTest, AFailedReadLeavesTheDefault) {
    // Three bad values and one good one share the component, to show that reading goes on after a
    // fault.
    EXPECT_FALSE(
        BuildWith("Probe", {{"_count", 1.5}, {"_trajectory", "Jump"}, {"_offset", {1, 2}}, {"_speed", 4}}));
    // The component can still be fetched because a refused build leaves its scene in the fixture.
    const Probe& probe = Get<Probe>("A");
    EXPECT_EQ(probe._count, 0);
    EXPECT_EQ(probe._trajectory, Trajectory::Direct);
    // The authored [1, 2] is too short, and neither number may reach the vector: a failed read
    // must not write part of a value.
    EXPECT_EQ(probe._offset, platform::Vec3(0.0f));
    EXPECT_EQ(probe._speed, 4.0f) << "the sound fields of a refused file are still read";
    EXPECT_EQ(errors.Count(), 3u) << "every bad value is reported, not only the first";
}

TEST_F(FieldTraitsTest, PointerSegmentsAreEscaped) {
    // A place is a JSON Pointer, in which "/" separates segments, so within a key "/" becomes "~1"
    // and "~" becomes "~0". Unescaped, this key would read as a member "b~c" below "_a". The
    // reason after the place still shows the key as it was written.
    EXPECT_FALSE(BuildWith("Probe", {{"_a/b~c", 1}}));
    EXPECT_THAT(Lines(),
                Contains(std::string(SceneFile) +
                         ": /objects/0/components/0/_a~1b~0c: 'Probe' has no authored field '_a/b~c'"));
}

}  // namespace
}  // namespace datatest
