#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Behaviour.h"
#include "platform/core/PointerQueue.h"
#include "support/TestEngine.h"

namespace testing_support {

// A behaviour that notes the pointer callbacks it receives: "down", "up", "click".
class PointerRecorder : public platform::Behaviour {
public:
    std::vector<std::string> heard;

    void OnPointerDown(const platform::PointerEventData&) override { heard.push_back("down"); }
    void OnPointerUp(const platform::PointerEventData&) override { heard.push_back("up"); }
    void OnPointerClick(const platform::PointerEventData&) override { heard.push_back("click"); }
};

// An engine running a scene authored as the JSON list of its objects, with PointerRecorder
// registered so that the scene can place it; presses go through the engine's pointer queue and take
// effect in the next frame.
class UiScene {
public:
    explicit UiScene(platform::Vec2 screen = {1080.0f, 1920.0f}) {
        world.engine->SetScreenSize(screen);
        world.engine->Types().Register<PointerRecorder>("PointerRecorder");
    }

    void Load(const std::string& objects) {
        const auto file = world.folder.Write("scenes/Ui.json", R"({"objects": )" + objects + "}");
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
    }

    platform::SceneObject& Find(const std::string& path) const {
        platform::SceneObject* object = world.engine->Scenes().ActiveScene()->Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    template <class T>
    T& Get(const std::string& path) const {
        T* component = Find(path).GetComponent<T>();
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
    std::vector<std::string>& Heard(const std::string& path) const {
        return Get<PointerRecorder>(path).heard;
    }

    void Press(platform::Vec2 point) { Push(platform::PointerAction::Down, point); }
    void Release(platform::Vec2 point) { Push(platform::PointerAction::Up, point); }
    void Tap(platform::Vec2 point) {
        world.engine->Pointer().Push({platform::PointerAction::Down, point, 0});
        Release(point);
    }

    TestEngine world;

private:
    void Push(platform::PointerAction action, platform::Vec2 point) {
        world.engine->Pointer().Push({action, point, 0});
        world.Frames(1);
    }
};

}  // namespace testing_support
