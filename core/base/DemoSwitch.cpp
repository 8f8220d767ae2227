/*
 * Hands out a reference to one function-local static, shared by every caller.
 */
#include "core/base/DemoSwitch.h"

bool& DemoSwitch() {
    static bool raised = false;
    return raised;
}
