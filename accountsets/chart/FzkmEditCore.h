#pragma once
// The rules of the auxiliary-item editor TfrmJcFz2S ("增加辅助科目" / "修改辅助科目"): the checks
// of one item of fzkmGL and its save.  Items are the account holders, goods, projects,
// departments, counter-parties and fixed assets under which the accounts with an attribute are
// kept in detail; voucher lines (pzGL) and balance rows (yeGL) refer to them by ID, so a rename
// renames them everywhere.  Questions and refusals go through the message service.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <QString>
#include <QStringList>

// What the editor's fields hold (trimmed texts).
struct FzkmFields {
    int kind = -1;  // rdoGrpLB: 0 户头, 1 实物, 2 项目, 3 部门, 4 单位, 5 固定资产
    QString mc;
    QString wbMc;  // edtWB2
    QString dwmc;
    QString address;
    QString bankDetail;
    QString bankNo;
    QString ren;
    QString tel;
    QString fax;
    QString eMail;
    QString bz;  // edtMemo
    int wb = 1;  // rdoGrpWB: 0 是, 1 否
};

// The fields of an item of `kind` as a row of the chart window's item grid shows them (cells
// 1..12, FzkmGridRow), for the editor's modify: a fixed asset shows its name, unit and note; the
// other kinds their name, currency, unit, address, bank, account number, contact, telephone,
// fax, e-mail and note, and count as foreign-currency items when a currency other than 人民币 is
// named or its name is missing (then its name is empty, never the grid's mark of the missing
// name).  Missing cells count as empty.
FzkmFields FzkmFieldsOfGridRow(const QStringList& cells, int kind);

// CheckFzkmFields: the checks in order; the first refusal shows its message and gives false.
// Clears the currency name when 外币核算 is 否.  `mode` 0 add, 2 modify (`oldId`, `oldMc`).
bool CheckFzkmFields(const QString& dbFile, int mode, qint64 oldId, const QString& oldMc,
                     FzkmFields* f);

// WriteFzkmRecord and post: a new item of the kind's bh (add), or the item `oldId` (modify, bh
// kept).  The id, xh, flMC, pause and the card columns are not touched.  True after "保存成功！";
// false after the database's error was shown.  `newId` gets the id of an added item.
bool SaveFzkm(const QString& dbFile, int mode, qint64 oldId, const FzkmFields& f,
              qint64* newId = nullptr);
