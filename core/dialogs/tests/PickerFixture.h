#pragma once
// The account set of the pickers' tests: a scratch program folder (made the running program's
// folder) with cw.ini, and in its sysdata folder the shared test account set cw1.mdb
// (tests/support/AccountSetFixture.h: a copy of the shipped cwWrk.mdb with its saved queries
// kjkmEndALL_sx, fzkmGL_sx_1bh1kj and fzkmGL_sx_all, filled by fixture/account_set.sql) and a
// system database cwSys.mdb with summary phrases (zyGL).
//
// Added to the shared set for the pickers' cases (search codes made by GetPyCode and GetWbCode,
// as the program stores them):
//   - 销售费用 6601 with twelve leaves 6601001 to 6601012 (a list longer than the grid shows),
//     the last named "咨询费O'Neil" (a quote in a name); 27 leaf accounts in all;
//   - a second customer named 华东公司 (kind 1, ID 12, reserved to no account) beside the shared
//     set's item 1, and the goods 钢板 (13) and 钢管 (14) of kind 3.
// The kind-1 items for account 1122 are then, by name: 华东公司 (1 and 12), 华南公司, 零星客户.

#include <QString>

#include "core/dialogs/Select2Core.h"
#include "tests/support/TestFolders.h"

// The generic picker's requests on this set: voucher entry's items of kind 1 for account 1122,
// and its summary phrases.
Select2Request KindOneItemsRequest();
Select2Request SummaryPhrasesRequest();

class PickerFixture {
public:
    PickerFixture();
    ~PickerFixture();
    PickerFixture(const PickerFixture&) = delete;
    PickerFixture& operator=(const PickerFixture&) = delete;

    // False (with Error()) when the folder or a database could not be made.
    bool Ok() const { return error_.isEmpty(); }
    const QString& Error() const { return error_; }

    // Full name of cw.ini beside the program.
    QString IniPath() const;
    // Full name of a database in sysdata.
    QString DbPath(const QString& name) const;

    static constexpr int kLeafAccounts = 27;
    static constexpr int kPhrases = 7;
    // The two customers named 华东公司.
    static constexpr int kHuadongId = 1;
    static constexpr int kSecondHuadongId = 12;

private:
    void Make();

    TestSupport::ScratchDir dir_;
    QString error_;
};
