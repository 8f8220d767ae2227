#pragma once
// Copying and moving vouchers (pzGL) into a month of the account set open in voucher entry: the
// source is a set of another installation (mode 1, read through a read-only connection and never
// written), another set of this installation (mode 2) or the same set (mode 3, where the
// vouchers may also be moved).  Between sets, both must use the same account-code rule and every
// account the vouchers use must be a leaf of the target with the same attribute (sx of kjkmGL);
// the auxiliary items (fzkmGL) the lines use and the target lacks are added by kind and name
// (bh, mc), and the lines' item ids are mapped by them (a counter-party the target lacks becomes
// 0).  A policy decides what happens to a voucher whose number the target month already holds.
//
// The whole run is one transaction on the target (for a move that is also the source): a
// refusal or a failure leaves the target exactly as it was, without an added item.  The numbers
// are chosen inside that transaction, so two vouchers never end with one number.
//
// Messages go through the message service; rights through HasRight, which shows its refusal.

#include <functional>

#include <QString>

#include "vouchers/document/VoucherStore.h"

// What to do with a voucher whose number is already taken in the target month (rdoGrpEqu).
enum class CopyNumberPolicy {
    RefuseAll = 0,  // "全部凭证都不复制": nothing at all is copied
    Skip = 1,       // "重号的凭证不复制": that voucher is left out
    AtEnd = 2,      // "复制到月份的最后": it gets the next number after the month's largest
};

struct VoucherCopyRequest {
    int mode = 3;          // 1 another installation, 2 another set here, 3 the same set
    QString srcDbFile;     // source database: mode 1 a full path, mode 2 a bare name; empty = none
    QString srcKjgs;       // the source set's code rule (modes 1, 2)
    QString dstDbFile;     // the target (current) set's database
    QString dstKjgs;       // its code rule
    QString dstSetName;    // its name, for the messages
    int dstBeginYear = 0;  // its start month
    int dstBeginMonth = 0;
    // The range fields as typed: source year, month, first and last number; target year, month.
    QString srcYear, srcMonth, pzh1, pzh2, dstYear, dstMonth;
    CopyNumberPolicy policy = CopyNumberPolicy::RefuseAll;
    bool move = false;  // mode 3: 删除源账套中已经复制成功的凭证 (rows are changed in place)
};

// The days of a month (February of a leap year 29); 31 for a month outside 1-12.
int DaysInMonth(int year, int month);

// One voucher to copy as the numbering sees it.
struct CopyNumbering {
    int source = 0;  // its number in the source month
    int target = 0;  // its number in the target month; 0 = not copied (policy Skip)
};
// The numbers of the source vouchers `sources` (ascending) in a target month that holds
// `targetUsed`: a free number is kept; a taken one is skipped (Skip) or gets the next number after
// the largest number of the month and of those given so far (AtEnd).  RefuseAll gives every
// voucher its own number (the caller refuses the run when one is taken).
std::vector<CopyNumbering> PlanCopyNumbers(const std::vector<int>& sources,
                                           const std::vector<int>& targetUsed,
                                           CopyNumberPolicy policy);

// Runs a copy (btnYESClick): the rights (52 to copy; 55 and 56 to move), the field and month
// checks, the code rule, the accounts, then the write.  Every refusal shows its message and
// writes nothing.  True when the run completed ("复制完毕！共复制【n】份凭证。" shown);
// `*copyCount` receives the number of vouchers copied or moved.  `progress`, when given, is told
// each step (1..10) of the run.
bool RunVoucherCopy(const VoucherCopyRequest& request, int* copyCount = nullptr,
                    const VoucherStoreOptions& options = {},
                    const std::function<void(int step)>& progress = {});

// Choosing another installation (btnDir_frmClick): the folder that holds its cwSys.mdb, the
// chosen folder itself or its sysdata/ (the second wins).  Empty, with the message, when neither
// holds one ("所选的Vantrel系统数据不正确，无法复制！" is the caller's) or when it is this
// installation's own system data folder (`ownSysDataDir`).
QString FindOtherInstallation(const QString& chosenFolder, const QString& ownSysDataDir);

// One account set of another installation's cwSys.mdb (ztGL), read without writing the file.
struct OtherSetRow {
    QString mc, dbname, kjgs;
};
// False, with the reason, when its cwSys.mdb cannot be read.
[[nodiscard]] bool ReadOtherInstallationSets(const QString& sysDir, std::vector<OtherSetRow>* rows,
                                             QString* error);
