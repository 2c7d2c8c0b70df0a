/*
 * Checks how component kinds are registered, looked up by name or C++ type, filled from scene JSON
 * and called by method name. Most tests build a small scene from JSON, then compare the typed
 * components, or the collected load errors, with what the text asked for. The scene has to be
 * built before a component can be fetched by its object's name. The tables of bad values run one
 * build per row and compare exact error lines, so the wording and the path in each message are
 * part of what is checked.
 */
#include "platform/data/TypeRegistry.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"

namespace datatest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class TypeRegistryTest : public DataTest {};

// Stays without a registration of its own, so a lookup by its C++ type must come back empty even
// after a failed attempt to register it.
class Unregistered : public platform::Component {};

// Keeps the order in which AllFields lists them, so callers can check order as well as content.
std::vector<std::string> FieldNames(const platform::TypeInfo& type) {
    std::vector<std::string> names;
    for (const platform::FieldInfo* field : type.AllFields()) {
        names.push_back(field->name);
    }
    return names;
}

TEST_F(TypeRegistryTest, AKindCarriesTheFieldsAndMethodsOfItsBase) {
    const platform::TypeInfo* derived = engine.Types().Find("Derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->base, engine.Types().Find("Base"));
    EXPECT_THAT(FieldNames(*derived), ElementsAre("_baseValue", "_own")) << "the base type's fields first";
    EXPECT_NE(derived->FindField("_baseValue"), nullptr);
    EXPECT_NE(derived->FindMethod("Reset"), nullptr);
    // Inheritance runs one way: the base type must not pick up a field that a derived kind adds.
    EXPECT_EQ(engine.Types().Find("Base")->FindField("_own"), nullptr);

    // References go by the object's id, "d", while the lookups below go by its name, "D". The part
    // after the colon names the wanted type, here the base, though the component was written as
    // "Derived".
    ASSERT_TRUE(Build(R"({"objects": [
        {"id": "d", "name": "D", "components": [{"type": "Derived", "_baseValue": 2.5, "_own": 4}]},
        {"name": "P", "components": [{"type": "Probe", "_base": "#d:Base"}]}
    ]})"))
        << errors.Format();
    const Derived& d = Get<Derived>("D");
    EXPECT_EQ(d._baseValue, 2.5f);
    EXPECT_EQ(d._own, 4);
    EXPECT_EQ(Get<Probe>("P")._base, &d) << "a reference by the base type's name finds the kind";
    EXPECT_EQ(Written(d, "_baseValue"), 2.5);
    EXPECT_EQ(engine.Types().Of(d), derived) << "a component's registered type is its dynamic type";
}

TEST_F(TypeRegistryTest, InvokeOnObjectCallsEveryComponentThatOffersTheMethod) {
    ASSERT_TRUE(Build(R"({"objects": [
        {"name": "X", "components": [{"type": "Marker"}, {"type": "Other"},
                                     {"type": "Derived", "_baseValue": 3}, {"type": "Plain"}]}
    ]})"))
        << errors.Format();
    platform::SceneObject& x = Find("X");
    const platform::TypeRegistry& types = engine.Types();

    // Two of the four components offer Ping, Marker and Other. The result counts the components
    // called, so Derived and Plain add nothing.
    EXPECT_EQ(types.InvokeOnObject(x, "Ping", {}), 2);
    EXPECT_THAT(Get<Marker>("X").calls, ElementsAre("Ping"));
    EXPECT_EQ(Get<Other>("X").pings, 1);

    EXPECT_EQ(types.InvokeOnObject(x, "Reset", {}), 1) << "a method of the base type";
    // The scene gave 3, so -1 can only come from the inherited Reset.
    EXPECT_EQ(Get<Derived>("X")._baseValue, -1.0f);

    EXPECT_EQ(types.InvokeOnObject(x, "SetValue", 4), 1);
    EXPECT_EQ(Get<Marker>("X")._value, 4);
    // The fraction is dropped: 2.75 arrives as 2, where rounding would have given 3.
    EXPECT_EQ(types.InvokeOnObject(x, "SetValue", 2.75f), 1) << "numbers convert to the method's kind";
    EXPECT_EQ(Get<Marker>("X")._value, 2);
    EXPECT_EQ(types.InvokeOnObject(x, "Say", std::string("word")), 1);
    // Looks at the last entry only, because the list still holds the earlier "Ping".
    EXPECT_EQ(Get<Marker>("X").calls.back(), "Say word");

    // A name that no component offers is no error; the count is simply zero.
    EXPECT_EQ(types.InvokeOnObject(x, "Nope", {}), 0);
}

TEST_F(TypeRegistryTest, MethodsKnowTheKindOfTheirArgument) {
    const platform::TypeInfo* marker = engine.Types().Find("Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->FindMethod("Ping")->argument, platform::ArgumentKind::None);
    EXPECT_EQ(marker->FindMethod("SetValue")->argument, platform::ArgumentKind::Int);
    EXPECT_EQ(marker->FindMethod("Scale")->argument, platform::ArgumentKind::Float);
    EXPECT_EQ(marker->FindMethod("Toggle")->argument, platform::ArgumentKind::Bool);
    EXPECT_EQ(marker->FindMethod("Say")->argument, platform::ArgumentKind::String);
    // Reset belongs to Base, which Marker does not derive from. That is why the Reset call on the
    // mixed object above counts one component.
    EXPECT_EQ(marker->FindMethod("Reset"), nullptr);
}

TEST_F(TypeRegistryTest, PropertiesPrintBesideTheFields) {
    ASSERT_TRUE(BuildWith("Probe", {{"_speed", 1.5}})) << errors.Format();
    const platform::TypeInfo* probe = engine.Types().Find("Probe");
    // The size must be exactly one: the field _speed is not listed among the properties. Stopping
    // here on a mismatch also guards the index below.
    ASSERT_EQ(probe->AllProperties().size(), 1u);
    EXPECT_EQ(probe->AllProperties()[0]->name, "Doubled");
    // The value is computed from the live component: a _speed of 1.5 reads as 3.0.
    EXPECT_EQ(probe->AllProperties()[0]->read(Get<Probe>("A")), 3.0);
}

TEST_F(TypeRegistryTest, ATypeRegistersOnceByNameAndByType) {
    // The two clashes are tried separately: a known C++ type under a new name, then a new C++ type
    // under a taken name.
    EXPECT_THROW(engine.Types().Register<Marker>("Marker2"), std::logic_error);
    EXPECT_THROW(engine.Types().Register<Unregistered>("Marker"), std::logic_error);
    // A refused registration must leave nothing behind, neither the new name nor the new type.
    EXPECT_EQ(engine.Types().Find("Marker2"), nullptr);
    EXPECT_EQ(engine.Types().Find(std::type_index(typeid(Unregistered))), nullptr);
    EXPECT_EQ(engine.Types().Find("Nope"), nullptr);
}

TEST_F(TypeRegistryTest, FilesCannotCreateAbstractTypesOrGiveAPlainComponentAnEnabledFlag) {
    // The path in the error leads to the exact key at fault: the type itself here, the enabled
    // flag in the next case.
    EXPECT_FALSE(Build(R"({"objects": [{"name": "S", "components": [{"type": "Shape"}]}]})"));
    EXPECT_THAT(Lines(),
                Contains("scenes/Test.json: /objects/0/components/0/type: 'Shape' is abstract; name one of "
                         "its kinds"));
    EXPECT_FALSE(
        Build(R"({"objects": [{"name": "P", "components": [{"type": "Plain", "enabled": false}]}]})"));
    EXPECT_THAT(Lines(),
                Contains("scenes/Test.json: /objects/0/components/0/enabled: 'Plain' has no enabled flag"));
    // The same flag is accepted on Marker and takes effect, so the refusal above concerns Plain
    // and not the flag in general.
    ASSERT_TRUE(
        Build(R"({"objects": [{"name": "M", "components": [{"type": "Marker", "enabled": false}]}]})"));
    EXPECT_FALSE(Get<Marker>("M").Enabled());
}

TEST_F(TypeRegistryTest, AFloatBeyondAWholeNumberMethodsRangeArrivesClamped) {
    ASSERT_TRUE(Build(R"({"objects": [{"name": "X", "components": [{"type": "Marker"}]}]})"))
        << errors.Format();
    platform::SceneObject& x = Find("X");
    // 3e38 still fits a float but is far beyond the largest int, and a bare C++ cast of such a
    // value is undefined. The conversion must therefore clamp before it casts, at both ends.
    engine.Types().InvokeOnObject(x, "SetValue", 3e38f);
    EXPECT_EQ(Get<Marker>("X")._value, std::numeric_limits<int>::max());
    engine.Types().InvokeOnObject(x, "SetValue", -3e38f);
    EXPECT_EQ(Get<Marker>("X")._value, std::numeric_limits<int>::min());
}

TEST_F(TypeRegistryTest, RangedFieldsAndRulesRefuseValuesOutsideThem) {
    struct Case {
        Json fields;
        std::string line;  // after "scenes/Test.json: /objects/0/components/0"
    };
    // The rows cover a range with both ends included, one whose lower end is excluded (0 is
    // refused for _close), and an array, where the index of the bad element joins the path. In the
    // last row each value is in range by itself, but 5 is not before 2, so the rule for the whole
    // component fails and the line names no field.
    const std::vector<Case> cases = {
        {{{"_open", -1}}, "/_open: expected a number from 0 to 10, found -1"},
        {{{"_open", 10.5}}, "/_open: expected a number from 0 to 10, found 10.5"},
        {{{"_close", 0}}, "/_close: expected a number above 0 up to 10, found 0"},
        {{{"_corners", {0.5, 2}}}, "/_corners/1: expected a number from -1 to 1, found 2"},
        {{{"_open", 5}, {"_close", 2}}, ": 'Window': a window opens before it closes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        EXPECT_FALSE(BuildWith("Window", c.fields));
        EXPECT_THAT(Lines(), Contains("scenes/Test.json: /objects/0/components/0" + c.line));
    }
    EXPECT_FALSE(BuildWith("Window", {{"_open", 20}}));
    EXPECT_EQ(Get<Window>("A")._open, 0.0f) << "a refused value leaves the default";

    // The ends of the ranges are legal values: 0, 10, -1 and 1 all load.
    ASSERT_TRUE(BuildWith("Window", {{"_open", 0}, {"_close", 10}, {"_corners", {-1, 1}}}))
        << errors.Format();
    EXPECT_EQ(Get<Window>("A")._close, 10.0f);
}

TEST_F(TypeRegistryTest, RequiredFieldsOwnOrInheritedMustBeSet) {
    struct Case {
        Json fields;
        std::vector<std::string> missing;
    };
    // An explicit null counts as not set, as the third row shows. With nothing set, the inherited
    // field is reported before the type's own.
    const std::vector<Case> cases = {
        {Json::object(), {"_baseValue", "_anchor"}},
        {{{"_baseValue", 1}}, {"_anchor"}},
        {{{"_baseValue", 1}, {"_anchor", nullptr}}, {"_anchor"}},
        {{{"_anchor", "#b"}}, {"_baseValue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        EXPECT_FALSE(BuildWith("Tethered", c.fields));
        std::vector<std::string> expected;
        for (const std::string& field : c.missing) {
            expected.push_back("scenes/Test.json: /objects/0/components/0: 'Tethered' needs its field '" +
                               field + "'");
        }
        // Compares the whole list, so an extra line, another order or a line left from the
        // previous row would fail.
        EXPECT_EQ(Lines(), expected);
    }
    ASSERT_TRUE(BuildWith("Tethered", {{"_baseValue", 1}, {"_anchor", "#b"}})) << errors.Format();
    EXPECT_EQ(Get<Tethered>("A")._anchor, &Find("B"));
    // The requirement on _baseValue comes with Tethered, although the field itself is inherited.
    EXPECT_TRUE(BuildWith("Base", Json::object())) << "the base type alone requires nothing";
}

}  // namespace
}  // namespace datatest
