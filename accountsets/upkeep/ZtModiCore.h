#pragma once
// The rules of editing an account set's details and the order of the sets (the window 修改账套信息
// TfrmZtModi): the thirteen fields with their columns of ztGL, byte limits and hints, saving the
// details (name and company required, no other set of the same name, search codes of the name),
// saving the order dragged in the list, and the two orders by creation and by pinyin.  The order
// key `xh` of ztGL orders every chooser of the system (then the ID).
//
// Every save is one transaction of cwSys.mdb: a failure leaves every row as it was.

#include <vector>

#include <QString>
#include <QStringList>

class DbRecord;

// One field of the window: its edit and label, the column of ztGL, the most GBK bytes it takes
// and the hint shown while it has the focus.
struct ZtDetailField {
    const char* edit;
    const char* label;
    QString caption;
    const char* column;
    int maxBytes;
    QString hint;
};

// The thirteen fields, Edit0 to Edit13 (there is no Edit10).
const std::vector<ZtDetailField>& ZtDetailFields();

// The row's values of the thirteen columns, in field order (null as empty).
QStringList ZtDetailValues(const DbRecord& row);

// The two marks that live for the whole run (not reset when the window opens again).
struct ZtOrderMarks {
    bool orderChanged = false;  // set by every drop on the list, cleared when the order is saved
    bool idAscending = true;    // direction of the next order by creation
};
ZtOrderMarks& ZtRunOrderMarks();

// The order key of list position `position` (from 0): 8 digits, "00000000" first.
QString ZtOrderKey(int position);
// The order key by creation: the ID as 8 digits, or 999999 − ID (newest first).
QString ZtCreationOrderKey(qint64 id, bool ascending);
// The order key by name: the pinyin code of the first 8 characters, padded with "0" and cut to 8.
QString ZtPinyinOrderKey(const QString& mc);

// A row of the window's list of sets (its qryZtList).
struct ZtListRow {
    qint64 id = 0;
    QString mc;
};

// Stores the order of the list: for every item at position i, the first row whose name equals it
// exactly gets xh := ZtOrderKey(i).  One transaction; false with the reason.
bool SaveZtOrder(const QStringList& items, const std::vector<ZtListRow>& rows, QString* error,
                 int busyTimeoutMs = -1);

// Orders the rows (mode 1 by creation in the direction `idAscending`, mode 2 by pinyin).  One
// transaction; false with the reason.
bool ReorderZt(int mode, bool idAscending, const std::vector<ZtListRow>& rows, QString* error,
               int busyTimeoutMs = -1);

// What "保存" is given.
struct ZtModiSaveInput {
    bool selected = false;  // an item of the list is selected
    qint64 id = 0;          // the set the last click showed
    QString dbname{};       // its database; empty when missing
    QStringList items{};    // the list in its order
    std::vector<ZtListRow> rows{};
    QStringList edits{};  // the thirteen edits, in field order
};

struct ZtModiSaveResult {
    enum class Kind {
        NotChosen,  // "请选择一个账套"
        Refused,    // a field check refused (focus to `focusField`); nothing saved
        Saved,      // the order and/or the details (see below) were saved
        Failed,     // "保存失败！": nothing saved
    };
    Kind kind = Kind::NotChosen;
    QStringList edits;    // the edits with the name and company trimmed, to put back
    int focusField = -1;  // index into ZtDetailFields()
    bool orderSaved = false;
    bool detailsSaved = false;
};

// "保存": without a chosen set "请选择一个账套".  After a drag (ZtOrderChanged) the order is
// saved ("排序完毕") and, when the edits differ from the stored row, the details with it, in the
// same transaction; otherwise the details are saved ("保存完毕！").  The details: the name and
// company trimmed, "账套名称" at least 4 bytes, "单位名称" at least 8, no other set (hidden ones
// too) with the same trimmed name ("已经存在同名账套！请更换账套名称。"), py and wb of the first 8
// characters of the name.  A failure says "保存失败！".
ZtModiSaveResult SaveZtModi(const ZtModiSaveInput& input, int busyTimeoutMs = -1);

namespace ZtModiText {
inline const QString kChooseSet = QStringLiteral("请选择一个账套");
inline const QString kOrderSaved = QStringLiteral("排序完毕");
inline const QString kReordered = QStringLiteral("排序完毕！");
inline const QString kSaved = QStringLiteral("保存完毕！");
inline const QString kSaveFailed = QStringLiteral("保存失败！");
inline const QString kSameName = QStringLiteral("已经存在同名账套！请更换账套名称。");
inline const QString kListHint =
    QStringLiteral("可以拖动排序账套；\n\n排序后保存后，\n\n今后各个地方均按此顺序显示账套");
}  // namespace ZtModiText
