/*
 * Checks which element of a UI scene a press reaches and which of the down, up and click callbacks
 * follow. Element and Canvas assemble scene text that UiScene loads; presses then go through the
 * engine's queue, and the recorders append what they hear to lists that the tests compare whole.
 * Those lists are not emptied between taps, so later expectations include earlier events. Press
 * and Release run a frame apiece, while Tap queues both actions for a single frame. Pixel
 * coordinates take one canvas unit as one pixel of the default 1080 × 1920 screen, with its centre
 * at 540, 960.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiService.h"

namespace {

using Heard = std::vector<std::string>;
using platform::Vec2;
using testing_support::UiScene;

// An element: a layout rectangle of `size` centred `offset` units from the canvas centre, with an
// image (that catches presses unless told) and a recorder.
std::string Element(const std::string& name, Vec2 offset, Vec2 size, const std::string& extra = "") {
    // `extra` lands directly after the image's type, so it has to bring its own leading comma, as
    // in `, "_raycastTarget": false`. The name is pasted in unescaped and must hold no quotes or
    // backslashes.
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(offset.x) + ", " +
           std::to_string(offset.y) + R"(, 0], "components": [
        {"type": "LayoutTransform", "_sizeDelta": [)" +
           std::to_string(size.x) + ", " + std::to_string(size.y) + R"(]},
        {"type": "Image")" +
           extra + R"(}, {"type": "PointerRecorder"}]})";
}

// Returns one root object without the enclosing list, so callers add the brackets and the commas
// between canvases and between children. It shares its name with the component, which is therefore
// written platform::Canvas below.
std::string Canvas(const std::string& name, int sortOrder, const std::string& children) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Canvas", "_sortOrder": )" +
           std::to_string(sortOrder) + R"(}], "children": [)" + children + "]}";
}

// Back: 400 × 400 at the centre (340..740, 760..1160); Front, a later sibling, 200 units to the right
// (540..940), so the two overlap in x 540..740.
class OverlapTest : public ::testing::Test {
protected:
    UiScene ui;

    void Load(const std::string& frontExtra = "") {
        ui.Load("[" +
                Canvas("Canvas", 0,
                       Element("Back", {0, 0}, {400, 400}) + "," +
                           Element("Front", {200, 0}, {400, 400}, frontExtra)) +
                "]");
    }
};

TEST_F(OverlapTest, APressOverTwoElementsReachesOnlyTheTopOne) {
    Load();
    // x 640 lies both in Back's 340..740 and in Front's 540..940; x 400, tapped next, lies in Back
    // alone.
    ui.Tap({640, 960});
    EXPECT_EQ(ui.Heard("Canvas/Front"), (Heard{"down", "up", "click"}));
    EXPECT_EQ(ui.Heard("Canvas/Back"), Heard{});
    ui.Tap({400, 960});
    EXPECT_EQ(ui.Heard("Canvas/Back"), (Heard{"down", "up", "click"})) << "where only the lower one is";
}

TEST_F(OverlapTest, AnElementThatCatchesNoPressesOrIsInactiveLetsThePressThrough) {
    Load(R"(, "_raycastTarget": false)");
    ui.Tap({640, 960});
    EXPECT_EQ(ui.Heard("Canvas/Back"), (Heard{"down", "up", "click"}));
    EXPECT_EQ(ui.Heard("Canvas/Front"), Heard{});

    // Front catches presses again before it is deactivated, so the second tap passes it only
    // because the object is inactive.
    ui.Get<platform::Image>("Canvas/Front").SetRaycastTarget(true);
    ui.Find("Canvas/Front").SetActive(false);
    ui.Tap({640, 960});
    EXPECT_EQ(ui.Heard("Canvas/Back"), (Heard{"down", "up", "click", "down", "up", "click"}));
}

TEST_F(OverlapTest, PressesOverNoElementReachNothing) {
    Load();
    // Both points are on the screen, the second at its far corner, but outside the 340..940 by
    // 760..1160 that the two elements span together.
    ui.Tap({100, 100});
    ui.Tap({1079, 1919});
    EXPECT_EQ(ui.Heard("Canvas/Back"), Heard{});
    EXPECT_EQ(ui.Heard("Canvas/Front"), Heard{});
}

TEST(PointerDrawOrder, AHigherSortOrderDrawsOverALaterCanvas) {
    UiScene ui;
    // Upper comes first in the scene, so hierarchy order alone would put Lower over it; only the
    // sort order 5 against 0 lifts it. Disabled has the highest order, 9, and would take the tap
    // if its canvas still counted.
    ui.Load("[" + Canvas("Upper", 5, Element("A", {0, 0}, {400, 400})) + "," +
            Canvas("Lower", 0, Element("B", {0, 0}, {400, 400})) + "," +
            Canvas("Disabled", 9, Element("C", {0, 0}, {400, 400})) + "]");
    ui.Get<platform::Canvas>("Disabled").SetEnabled(false);
    ui.Tap({540, 960});
    EXPECT_EQ(ui.Heard("Upper/A"), (Heard{"down", "up", "click"}));
    EXPECT_EQ(ui.Heard("Lower/B"), Heard{});
    EXPECT_EQ(ui.Heard("Disabled/C"), Heard{}) << "a disabled canvas draws nothing and takes no press";

    const auto* service = ui.world.engine->Service<platform::UiService>();
    ASSERT_NE(service, nullptr);
    std::vector<std::string> order;
    // The draw list runs from back to front, so the element that took the tap comes last.
    for (const platform::UiElement& element : service->DrawList()) {
        order.push_back(element.image->Object().Path());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Lower/B", "Upper/A"}));
}

// Canvases of one sort order draw in hierarchy order: a later root over an earlier one, whatever
// child objects lie between them in the scene. A list filled again holds the same order, its old
// content gone.
TEST(PointerDrawOrder, CanvasesOfOneSortOrderDrawInRootOrderIntoAReusedList) {
    UiScene ui;
    // All three elements cover the tapped centre. A2 puts one more object between A and the second
    // root, so a mix-up of child positions with root order would show.
    ui.Load("[" + Canvas("First", 0, Element("A", {0, 0}, {400, 400}) + "," + Element("A2", {0, 0}, {10, 10})) +
            "," + Canvas("Second", 0, Element("B", {0, 0}, {400, 400})) + "]");
    ui.Tap({540, 960});
    EXPECT_EQ(ui.Heard("Second/B"), (Heard{"down", "up", "click"}));
    EXPECT_EQ(ui.Heard("First/A"), Heard{});

    const auto* service = ui.world.engine->Service<platform::UiService>();
    ASSERT_NE(service, nullptr);
    std::vector<platform::UiElement> elements = service->DrawList();
    elements.insert(elements.end(), elements.begin(), elements.end());
    service->DrawList(elements);
    std::vector<std::string> order;
    for (const platform::UiElement& element : elements) {
        order.push_back(element.image->Object().Path());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"First/A", "First/A2", "Second/B"}));
}

TEST(PointerClick, AClickNeedsThePressAndTheReleaseOverTheSameElement) {
    UiScene ui;
    ui.Load(
        "[" +
        Canvas("Canvas", 0, Element("A", {-300, 0}, {200, 200}) + "," + Element("B", {300, 0}, {200, 200})) +
        "]");
    // A spans 140..340 and B 740..940 in x, both 860..1060 in y, which leaves the centre of the
    // screen free between them.
    const Vec2 overA{240, 960};
    const Vec2 overB{840, 960};
    const Vec2 overNothing{540, 960};

    ui.Press(overA);
    ui.Release(overB);
    EXPECT_EQ(ui.Heard("Canvas/A"), (Heard{"down", "up"})) << "the release goes to the pressed element";
    EXPECT_EQ(ui.Heard("Canvas/B"), Heard{});

    ui.Press(overNothing);
    ui.Release(overA);
    EXPECT_EQ(ui.Heard("Canvas/A"), (Heard{"down", "up"}));

    // Leaving A before the release gives no click. The last release, at 300, 1020, is 60 units off
    // the press in both axes yet still inside A, so a click asks for the same element, not the
    // same point.
    ui.Press(overA);
    ui.Release(overNothing);
    ui.Press(overA);
    ui.Release(overA + Vec2(60, 60));
    EXPECT_EQ(ui.Heard("Canvas/A"), (Heard{"down", "up", "down", "up", "down", "up", "click"}));
    EXPECT_EQ(ui.Heard("Canvas/B"), Heard{});
}

// Sinks by 30 units while held, as the game's pressable button does.
class Sinker : public testing_support::PointerRecorder {
public:
    // The event is noted before the move, and OnPointerUp takes back exactly the same 30 units, so
    // a full press leaves the button where it started.
    void OnPointerDown(const platform::PointerEventData& data) override {
        PointerRecorder::OnPointerDown(data);
        GetTransform().Translate({0, -30, 0});
    }
    void OnPointerUp(const platform::PointerEventData& data) override {
        PointerRecorder::OnPointerUp(data);
        GetTransform().Translate({0, 30, 0});
    }
};

TEST(PointerClick, AnElementThatMovesWhileHeldStillTakesItsClick) {
    UiScene ui;
    ui.Load("[" + Canvas("Canvas", 0, Element("Button", {0, 0}, {200, 100})) + "]");
    // The object already carries the recorder that Element gave it, so the Sinker's own list is
    // read through this reference and not through Heard.
    Sinker& sinker = ui.Find("Canvas/Button").AddComponent<Sinker>();
    // At rest the button spans 910..1010 in y, so 1000 hits it. Once it has sunk, that same point
    // lies above its top edge at 980.
    ui.Press({540, 1000});
    EXPECT_FLOAT_EQ(ui.Find("Canvas/Button").GetTransform().LocalPosition().y, -30.0f);
    // Sunk, the button spans 880..980 in y: a release near its top edge still hits it.
    ui.Release({540, 975});
    EXPECT_EQ(sinker.heard, (Heard{"down", "up", "click"}));
    EXPECT_FLOAT_EQ(ui.Find("Canvas/Button").GetTransform().LocalPosition().y, 0.0f);
}

TEST(PointerClick, ADisabledBehaviourReceivesNoneOfThePointerCallbacks) {
    UiScene ui;
    ui.Load("[" + Canvas("Canvas", 0, Element("Button", {0, 0}, {200, 100})) + "]");
    // A second recorder beside the loaded one: the two share the object and its rectangle and
    // differ only in being enabled, so the empty list comes from that alone.
    auto& disabled = ui.Find("Canvas/Button").AddComponent<testing_support::PointerRecorder>();
    disabled.SetEnabled(false);
    ui.Tap({540, 960});
    EXPECT_EQ(disabled.heard, Heard{});
    EXPECT_EQ(ui.Heard("Canvas/Button"), (Heard{"down", "up", "click"}))
        << "the live one on the object still does";
}

// A button whose click writes a label through its authored call list; the label, a later sibling,
// lies over the button's centre.
class ButtonTest : public ::testing::Test {
protected:
    UiScene ui;

    // The call's target names the label's `id` and the component type on it, and the label stands
    // after the button in the scene, so the reference has to resolve forwards.
    void SetUp() override {
        ui.Load(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Ok", "components": [
                {"type": "LayoutTransform", "_sizeDelta": [300, 150]}, {"type": "Image"},
                {"type": "Button", "_onClick": [
                    {"target": "#label:TextLabel", "method": "SetText", "argument": "clicked"}]}]},
            {"id": "label", "name": "Status", "components": [
                {"type": "LayoutTransform"}, {"type": "TextLabel", "_text": "idle"}]}]}])");
    }
    const std::string& Status() const { return ui.Get<platform::TextLabel>("Canvas/Status").Text(); }
};

TEST_F(ButtonTest, AClickRunsTheButtonsCallListThroughTheLabelOverIt) {
    // Two entries are expected, the button's image and then the label, so the label is the topmost
    // thing at the press point. The text changes only if the press goes past it to the button.
    const auto elements = ui.world.engine->Service<platform::UiService>()->DrawList();
    ASSERT_EQ(elements.size(), 2u);
    ASSERT_NE(elements.back().label, nullptr);
    EXPECT_TRUE(elements.back().screenRect.Contains({540, 960})) << "the label is drawn over the press point";
    ui.Tap({540, 960});
    EXPECT_EQ(Status(), "clicked");
}

// Each switch is turned back on before the next is tried, so either one alone has to stop the
// click. The working tap comes last because nothing sets the text back to "idle"; it also proves
// that the taps before it were aimed at a live button.
TEST_F(ButtonTest, ADisabledOrNonInteractableButtonRunsNothing) {
    auto& button = ui.Get<platform::Button>("Canvas/Ok");
    button.SetEnabled(false);
    ui.Tap({540, 960});
    EXPECT_EQ(Status(), "idle");
    button.SetEnabled(true);
    button.SetInteractable(false);
    ui.Tap({540, 960});
    EXPECT_EQ(Status(), "idle");
    button.SetInteractable(true);
    ui.Tap({540, 960});
    EXPECT_EQ(Status(), "clicked");
}

}  // namespace
