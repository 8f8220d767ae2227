// The fuzz driver with a fixed seed and a bounded count: random formulas over the formula
// alphabet must keep every rule of CheckFormulaRules.  The libFuzzer target
// (FormulaFuzzTarget.cpp) checks the same rules on inputs it searches out itself.

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "reports/tests/FormulaFuzzInput.h"

namespace {

TEST(FormulaFuzz, RandomFormulasKeepEveryRule) {
    std::mt19937 random(36);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 120);
    int faults = 0;
    for (int run = 0; run < 20000 && faults < 5; ++run) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(length(random)));
        for (std::uint8_t& b : data) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        const QString fault = CheckFormulaRules(FormulaFromBytes(data.data(), data.size()));
        if (!fault.isEmpty()) {
            ++faults;
            ADD_FAILURE() << "run " << run << ": " << fault.toStdString();
        }
    }
}

}  // namespace
