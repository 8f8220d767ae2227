#pragma once
// The window tests of voucher printing: the printing tests' data root (tests/support/
// PrintTestRoot.h) whose set 1 holds the vouchers of print_vouchers.sql (June 2024 vouchers 1-3
// of 3, 7 and 5 lines, July 2024 vouchers 1-2).

#include "core/print/VoucherPrintRequest.h"
#include "tests/support/PrintTestRoot.h"
#include "vouchers/print/tests/PrintFixture.h"

namespace PrintTest {

class VoucherPrintRoot : public PrintDataRoot {
public:
    VoucherPrintRoot() : PrintDataRoot({PrintVouchersScript()}) {}
};

// The print of June 2024's vouchers `pzh1` to `pzh2` of set 1 (测试账套, 华夏机械有限公司).
inline VoucherPrintRequest JuneRequest(const QString& pzh1 = QStringLiteral("1"),
                                       const QString& pzh2 = QStringLiteral("3")) {
    VoucherPrintRequest request;
    request.dbName = QStringLiteral("cw1.mdb");
    request.ztName = QStringLiteral("测试账套");
    request.dwmc = QStringLiteral("华夏机械有限公司");
    request.year = QStringLiteral("2024");
    request.month = QStringLiteral("6");
    request.pzh1 = pzh1;
    request.pzh2 = pzh2;
    return request;
}

}  // namespace PrintTest
