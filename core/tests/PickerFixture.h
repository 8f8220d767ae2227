#pragma once
// A small account set for the tests of the pickers: a scratch program folder (made the running
// program's folder) with cw.ini, and in its sysdata folder the account-set database cw1.mdb and
// the system database cwSys.mdb.
//
// cw1.mdb: a chart under the rule "4333" with leaf accounts of levels 1 and 2 (cash, two bank
// accounts, receivables, goods, a run of twelve expense accounts, an account whose name holds a
// quote), auxiliary items of kinds 1 (户头, two of them named alike, one reserved to 1122 and one
// to 2202), 3 (实物) and 6 (部门), and the lists the pickers read: kjkmEndALL_sx,
// fzkmGL_sx_1bh1kj (parameters myFzBH, myKjdm) and fzkmGL_sx_all.  cwSys.mdb: summary phrases
// (zyGL).  Search codes are made by GetPyCode and GetWbCode as the program stores them.

#include <QString>

#include "tests/support/TestFolders.h"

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

    // The ID of the auxiliary item of kind `bh` named `mc`, n-th of that name (1-based).
    static int ItemId(int bh, const QString& mc, int nth = 1);

private:
    void Make();

    TestSupport::ScratchDir dir_;
    QString error_;
};
