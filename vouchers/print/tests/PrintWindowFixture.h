#pragma once
// The window tests of voucher printing: the printing tests' data root (tests/support/
// PrintTestRoot.h) whose set 1 holds the vouchers of print_vouchers.sql (June 2024 vouchers 1-3
// of 3, 7 and 5 lines, July 2024 vouchers 1-2).

#include "tests/support/PrintTestRoot.h"
#include "vouchers/print/tests/PrintFixture.h"

namespace PrintTest {

class VoucherPrintRoot : public PrintDataRoot {
public:
    VoucherPrintRoot() : PrintDataRoot({PrintVouchersScript()}) {}
};

}  // namespace PrintTest
