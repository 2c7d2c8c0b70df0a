#pragma once

#include <string>
#include <vector>

#include "platform/data/FieldTraits.h"
#include "platform/data/TypeRegistry.h"

namespace platform {

// An authored list of calls, such as a button's click actions:
//   [{"target": "#menu:ButtonsActions", "method": "NextLevel"},
//    {"target": "#weaponMenu", "method": "SwapWeapon", "argument": -1}]
// Each names a component ("#id:Type", or "#id" for the first component offering the method), one of
// its registered methods and at most one fixed argument of the method's kind. All of it is checked
// when the file loads.
class CallList {
public:
    struct Call {
        Component* target = nullptr;
        const MethodInfo* method = nullptr;
        MethodArgument argument;
    };

    // Calls each entry in order. A call whose target's object is inactive is still made, as authored.
    void Invoke() const;
    bool Empty() const { return _calls.empty(); }
    const std::vector<Call>& Calls() const { return _calls; }

private:
    friend struct FieldTraits<CallList>;
    std::vector<Call> _calls;
};

template <>
struct FieldTraits<CallList> {
    static void Read(const Json& value, CallList& out, LoadContext& context);
    static Json Write(const CallList& value);
};

}  // namespace platform
