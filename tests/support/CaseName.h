#pragma once

#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// Names each case of a parametrised test after the case's `name` member, so that the test list and
// the CTest names read "Modes/PushOfTen.ChangesSpeed/Impulse" rather than an index or the case's
// raw bytes. A name holds only letters, digits and '_', as GoogleTest requires.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace testing_support
