/*
 * Checks lists of calls that scene data attaches to a component, from loading to invoking to
 * printing. The tests build a small scene through the `DataTest` fixture with the list in a
 * `Probe`'s `_onClick`, then invoke it and read what the `Marker` and `Other` components recorded,
 * or print it back as JSON. Faulty entries must refuse the build and leave an error that names the
 * entry's place. Each build replaces the fixture's scene and errors, so references obtained from
 * `Get` hold only until the next one.
 */
#include "platform/data/CallList.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"

namespace datatest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class CallListTest : public DataTest {};

TEST_F(CallListTest, InvokesEachCallInOrderWithItsArgument) {
    // The first `SetValue` argument is the lowest 32-bit int, so the lower bound itself must be
    // accepted. `Scale` gets the whole number 2 for a float parameter, and `std::to_string` then
    // records it as 2.000000.
    const Json calls = {
        {{"target", "#m:Marker"}, {"method", "Ping"}},
        {{"target", "#m"}, {"method", "SetValue"}, {"argument", -2147483648ll}},
        {{"target", "#m"}, {"method", "SetValue"}, {"argument", 7}},
        {{"target", "#a/Child:Marker"}, {"method", "Say"}, {"argument", "hi"}},
        {{"target", "#m"}, {"method", "Scale"}, {"argument", 2}},
        {{"target", "#m"}, {"method", "Toggle"}, {"argument", true}},
        {{"target", "#b"}, {"method", "Ping"}},
    };
    ASSERT_TRUE(BuildWith("Probe", {{"_onClick", calls}})) << errors.Format();
    const platform::CallList& list = Get<Probe>("A")._onClick;
    // The fixture's own `_value` of 2 is set as a field, not through `SetValue`, so it leaves no
    // record here either.
    EXPECT_TRUE(Get<Marker>("M").calls.empty()) << "loading calls nothing";

    list.Invoke();
    EXPECT_THAT(Get<Marker>("M").calls,
                ElementsAre("Ping", "SetValue -2147483648", "SetValue 7", "Scale 2.000000", "Toggle on"));
    // The calls run in order, so 7 overwrites the -2147483648 set just before it.
    EXPECT_EQ(Get<Marker>("M")._value, 7);
    EXPECT_THAT(Get<Marker>("A/Child").calls, ElementsAre("Say hi"));
    EXPECT_EQ(Get<Other>("B").pings, 1) << "\"#id\" takes the first component offering the method";

    list.Invoke();
    // Invoking does not use up the list: five of its seven calls go to M, so two rounds leave 2 x
    // 5 = 10 records.
    EXPECT_EQ(Get<Marker>("M").calls.size(), 10u);
}

TEST_F(CallListTest, PrintsTargetsAsPathsWithTheirType) {
    ASSERT_TRUE(BuildWith("Probe", {{"_onClick",
                                     {{{"target", "#b"}, {"method", "Ping"}},
                                      {{"target", "#a/Child"}, {"method", "Toggle"}, {"argument", false}}}}}))
        << errors.Format();
    // Printing uses object names rather than ids and adds the component type that was found, so
    // the authored "#b" comes back as "B:Other". A call authored without an argument prints
    // without one.
    const Json expected = {{{"target", "B:Other"}, {"method", "Ping"}},
                           {{"target", "A/Child:Marker"}, {"method", "Toggle"}, {"argument", false}}};
    EXPECT_EQ(Written(Get<Probe>("A"), "_onClick"), expected);
}

TEST_F(CallListTest, AnEmptyListIsEmpty) {
    ASSERT_TRUE(BuildWith("Probe", {{"_onClick", Json::array()}})) << errors.Format();
    EXPECT_TRUE(Get<Probe>("A")._onClick.Empty());
    // There is nothing to compare afterwards; the test passes if invoking an empty list simply
    // returns.
    Get<Probe>("A")._onClick.Invoke();
}

// One faulty entry and the error it must produce. The place defaults to "/0" because each case is
// tried as the sole entry of its list; a fault in a single key extends it, as "/0/extra" does.
struct BadCallCase {
    Json call;
    std::string reason;
    std::string place = "/0";  // below .../_onClick
};

TEST_F(CallListTest, BadCallsAreReportedAtTheirEntry) {
    // The large arguments guard against silent narrowing: 3000000000 is above the int limit of
    // 2147483647, and 18446744073709551615, the largest 64-bit unsigned value, would turn into -1
    // if merely cast.
    const std::vector<BadCallCase> cases = {
        {{{"target", "#m"}, {"method", "SetValue"}, {"argument", 1.5}},
         "reference '#m': 'SetValue' takes a whole number"},
        {{{"target", "#m"}, {"method", "SetValue"}, {"argument", "7"}},
         "reference '#m': 'SetValue' takes a whole number"},
        {{{"target", "#m"}, {"method", "SetValue"}}, "reference '#m': 'SetValue' takes a whole number"},
        {{{"target", "#m"}, {"method", "SetValue"}, {"argument", 3000000000u}},
         "reference '#m': 'SetValue' takes a whole number"},
        {{{"target", "#m"}, {"method", "SetValue"}, {"argument", 18446744073709551615u}},
         "reference '#m': 'SetValue' takes a whole number"},
        {{{"target", "#m"}, {"method", "Ping"}, {"argument", 3}}, "reference '#m': 'Ping' takes no argument"},
        {{{"target", "#m"}, {"method", "Toggle"}, {"argument", 1}},
         "reference '#m': 'Toggle' takes a boolean"},
        {{{"target", "#m"}, {"method", "Scale"}, {"argument", "big"}},
         "reference '#m': 'Scale' takes a number"},
        {{{"target", "#m"}, {"method", "Scale"}, {"argument", 1e300}},
         "reference '#m': 'Scale' takes a number within a float's range"},
        {{{"target", "#m"}, {"method", "Say"}, {"argument", 5}}, "reference '#m': 'Say' takes a string"},
        {{{"target", "#m"}, {"method", "Nope"}},
         "reference '#m': no component there offers the method 'Nope'"},
        {{{"target", "#m:Other"}, {"method", "Ping"}}, "reference '#m:Other': object 'M' has no Other"},
        {{{"target", "#b:Other"}, {"method", "SetValue"}, {"argument", 1}},
         "reference '#b:Other': no component there offers the method 'SetValue'"},
        {{{"target", "#zz"}, {"method", "Ping"}}, "reference '#zz': no object with id 'zz'"},
        {{{"target", "m"}, {"method", "Ping"}},
         "reference 'm' must start with '#' and an id, as in \"#hero/Rig:Type\""},
        {{{"method", "Ping"}}, "a call has a \"target\" reference and a \"method\" name"},
        {{{"target", "#m"}}, "a call has a \"target\" reference and a \"method\" name"},
        {{{"target", "#m"}, {"method", 3}}, "a call has a \"target\" reference and a \"method\" name"},
        {"Ping", "a call has a \"target\" reference and a \"method\" name"},
        {{{"target", "#m"}, {"method", "Ping"}, {"extra", 1}},
         "unknown key 'extra'; expected one of target, method, argument",
         "/0/extra"},
    };
    for (const BadCallCase& c : cases) {
        SCOPED_TRACE(c.call.dump());
        // The inner braces wrap the entry in a one-element array, which is why errors are expected
        // at index 0.
        EXPECT_FALSE(BuildWith("Probe", {{"_onClick", {c.call}}}));
        EXPECT_THAT(Lines(), Contains(std::string(SceneFile) + ": /objects/0/components/0/_onClick" +
                                      c.place + ": " + c.reason));
    }
    // Here the braces form an object, not an array, so the error belongs to the field itself and
    // carries no index.
    EXPECT_FALSE(BuildWith("Probe", {{"_onClick", {{"target", "#m"}}}}));
    EXPECT_THAT(Lines(), Contains(std::string(SceneFile) +
                                  ": /objects/0/components/0/_onClick: expected a list of "
                                  "calls like {\"target\": \"#id:Type\", \"method\": \"Name\"}"));
}

}  // namespace
}  // namespace datatest
