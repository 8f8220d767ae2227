#pragma once
// The data check 凭证检查 (window TfrmPzJc) walks the ticked account sets over one year and a
// range of months.  This unit holds what every check of it reads: the account set being checked
// with the period typed in the window (the check context, the PzJc* values), made from the set's
// row of ztGL in cwSys.mdb (zt 账套 account set; kjgs the account-code rule, digit k the length
// that level k adds to a code; jz the bookkeeping month, the month open for entry), and the
// period typed in the window read as numbers.
//
// Glossary of the checks: pz voucher (pzGL, one row per line), kjkm ledger account (kjkmGL), fz
// auxiliary item (fzkmGL), ye opening balance (yeGL), jf/df debit/credit, zy summary, pzh voucher
// number.

#include <array>
#include <optional>

#include <QDateTime>
#include <QString>

// One account set as the window's set list holds it (a row of ztGL).
struct PzJcSetRow {
    int id = 0;
    QString mc;      // name
    QString dbName;  // database file; a bare name lies in the system-data folder
    QString kjgs;    // account-code rule as stored
    QString dwmc;    // company, then the four signers
    QString dwzg;
    QString dwkj;
    QString dwjz;
    QString dwsh;
    int beginYear = 0;
    int beginMonth = 0;
    int jzYear = 0;
    int jzMonth = 0;
};

// The year and the months to check, as numbers.
struct PzJcPeriod {
    int year = 0;
    int month1 = 0;
    int month2 = 0;
};

// The period as typed; nothing, after the message of the field's input check, when a text is not
// what its field takes: "年" four digits, "起始月" a whole number from 1 to 12, "终止月" one from
// the first month to 12.  The messages are those the fields give when they are left.
std::optional<PzJcPeriod> ParsePzJcPeriod(const QString& yearText, const QString& month1Text,
                                          const QString& month2Text);

// The period condition the voucher checks add to their conditions on pzGL:
// "(( year = Y) and (( month >= M1) and ( month <= M2)))", made of numbers only.
QString PzJcWhereYM(const PzJcPeriod& period);

// The deepest level a code rule has (its width in ztGL).
constexpr int kPzJcMaxLevels = 8;

// The check context of one account set.
struct PzJcContext {
    QString PzJcZtMc;
    int PzJcZtId = 0;
    QString PzJcDbName;
    QString PzJcKjgs;  // trimmed
    QString PzJcDwmc;
    QString PzJcDwzg;
    QString PzJcDwkj;
    QString PzJcDwjz;
    QString PzJcDwsh;
    int PzJcBeginYear = 0;
    int PzJcBeginMonth = 0;
    int PzJcJzYear = 0;
    int PzJcJzMonth = 0;
    int PzJcYear = 0;
    int PzJcMonth1 = 0;
    int PzJcMonth2 = 0;
    QString PzJcWhereYM;
    // The length of a code of the deepest level: the sum of the rule's digits.
    int PzJcKjdmLen = 0;
    // Indexed by level 1..8 (index 0 unused): the length level k adds, and the length of a code
    // of level k; 0 for levels beyond the rule.
    std::array<int, kPzJcMaxLevels + 1> PzJcLevelLen{};
    std::array<int, kPzJcMaxLevels + 1> PzJcLevelEnd{};
};

// The context of `set` for `period`.  A character of the rule that is no digit adds nothing.
PzJcContext LoadPzJcContext(const PzJcSetRow& set, const PzJcPeriod& period);
