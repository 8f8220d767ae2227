// libFuzzer target: every input becomes a formula over the formula alphabet, which must keep
// every rule of CheckFormulaRules; a broken rule aborts the run with the formula.
//   reports_formula_fuzz -runs=1000000 -max_len=256 -timeout=10

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "reports/tests/FormulaFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString fault = CheckFormulaRules(FormulaFromBytes(data, size));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", fault.toUtf8().constData());
        std::abort();
    }
    return 0;
}
