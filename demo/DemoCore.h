#pragma once
// The rules of the self-running demonstration, without widgets: the lesson table with its
// captions and nominal durations, the notes of the window, the speed setting, the start checks of
// a lesson, the sample data the lessons type, and the lookup of the demonstration's own account
// set in the system database.  The window (MyDemo) only wires widgets to these; the lessons
// themselves are in DemoLessons.h.

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

// The name of the account set the lessons create and use.  A set's name holds at most 20 GBK
// bytes (ztGL.mc, the creation window's name field); "Vantrel财务自演示账套" would need 21 and be
// cut on entry, so the demo set is named in 19.
inline const QString DemoZtName = QStringLiteral("Vantrel财务演示账套");

// One lesson of the window: its link, caption, code, duration label and nominal seconds at the
// speed position 5.
struct DemoLessonInfo {
    QString link;     // component name of the link (sTxtTotal1 ..)
    QString caption;  // text of the link
    int code = 0;     // lesson code (1, 2, 11 .. 17, 31 .. 34, 39)
    QString label;    // component name of the duration label (lblTotal1 ..)
    int seconds = 0;  // nominal duration at speed 5
};

// The fourteen lessons in the order of the window, top to bottom.
const std::vector<DemoLessonInfo>& DemoLessons();
// The lesson of `code`, or nullptr.
const DemoLessonInfo* FindDemoLesson(int code);

// The three group headers ("以下两步是总体流程：" ..), and the nine notes of the notes panel.
QStringList DemoHeaders();
QStringList DemoNotes();

// ---- speed and durations ----

inline constexpr int kDemoSpeedMin = 1;
inline constexpr int kDemoSpeedMax = 25;
inline constexpr int kDemoSpeedDefault = 5;

// The lesson timer's interval at a slider position: position x 200 ms.
int DemoIntervalMs(int position);
// The warning that the speed is too fast is shown at positions 2 and below.
bool DemoSpeedTooFast(int position);
// A duration label's text: the seconds right-aligned in four characters, a blank and "秒".
QString LessonTimeText(int seconds);
// The label rescaled after the slider moved from `oldSpeed` to `newSpeed`: its first five
// characters read as whole seconds S, then Round(S x new / old), halves to even.  Repeated
// changes accumulate the rounding, as the label carries the rounded value on.
QString ScaleLessonTime(const QString& label, int newSpeed, int oldSpeed);

// ---- start checks ----

// Lessons that need vouchers in the demo set's start month (17, 31, 32, 33, 34).
bool DemoLessonNeedsPz(int lesson);
// Lessons before which the demo set's voucher lines are deleted when asked (2, 14).
bool DemoLessonDeletesPz(int lesson);
// Lessons that test for a spreadsheet program (2, 16, 17, 31, 32, 33).
bool DemoLessonNeedsXls(int lesson);

// The message that stops a lesson before it starts, or an empty text when it may start:
// the demo set missing (every lesson but 1, 2 and 11) or, for the lessons that need them, no
// voucher in its start month.
QString DemoStartRefusal(int lesson, bool ztFound, bool hasPz);

// The launcher commands a lesson opens, as (category, icon) pairs; the lesson start tests the
// operator's rights of each before the lesson runs.
std::vector<std::pair<int, int>> DemoLessonCommands(int lesson);

// ---- sample data ----

struct DemoKm {
    QString code;
    int sx = 0;  // the attribute the account is to get
};
struct DemoFz {
    QString name;
    int kindIndex = 0;  // index in the kind radio group: 0 户头, 1 实物, 2 项目, 3 部门, 4 单位
};

// The eight sample accounts with their attributes, and the ten sample auxiliary items.
const std::vector<DemoKm>& DemoKmCodes();
const std::vector<DemoFz>& DemoFzItems();

// The company name typed for the demo set, and the four signers (head of unit, accountant,
// auditor, bookkeeper).
QString DemoSampleDwmc();
QStringList DemoSampleSigners();
// The opening balance of 1002 and 3001.
inline const QString DemoOpeningBalance = QStringLiteral("5000000");

// The item kinds (bh of fzkmGL) of a kind index of the radio group.
std::vector<int> DemoFzKindBh(int kindIndex);

// ---- the sample vouchers ----

// One line of the sample vouchers: the voucher it belongs to and its place there, the summary,
// the account and the code typed into the account picker, the auxiliary item (empty: none), the
// side (0 debit, 1 credit), the quantity (only for the quantity accounts) and the amount, as the
// texts the lesson types.
struct DemoPzLine {
    int pz = 0;
    int lineInPz = 0;
    QString zy;
    QString kjdm;
    QString typed;
    QString fz;
    int side = 0;
    QString sl;
    QString je;
};

// The thirteen lines of the four balanced sample vouchers, in entry order.
const std::vector<DemoPzLine>& DemoPzLines();
// Whether line `index` (0-based) of DemoPzLines() is the last of its voucher.
bool DemoPzLineEndsVoucher(int index);
// The virtual-key code of a letter or digit of a typed code: the upper-cased character's own
// code ("0".."9" 48..57, "A".."Z" 65..90).
int DemoCharToVKey(QChar ch);

// ---- the demo set ----

struct DemoZt {
    bool found = false;  // exists and is not paused
    QString db;          // its database file (dbname)
    QString dwmc;
    int beginYear = 0;
    int beginMonth = 0;
    int jzMonth = 0;
    qint64 id = 0;  // its ID in ztGL (the month reports are named after it)
};

// Looks the set up by its name among the sets that are not paused.  Reads cw.ini [RunParams]
// ShowMultiJD and writes "1" when it reads "0" (voucher entry then stops warning about vouchers
// with several debit and credit lines).
DemoZt FindDemoZt(const QString& name = DemoZtName);
// Whether the set holds a voucher line in its start month.
bool DemoZtHasPz(const DemoZt& zt);
// Deletes every voucher line of the set, in one transaction; false with the reason in `*error`.
bool DeleteDemoPz(const DemoZt& zt, QString* error = nullptr);
// Whether the set holds an item of that name in the kinds of `kindIndex`.
bool DemoZtHasFz(const DemoZt& zt, const QString& name, int kindIndex);
// Whether the set's leaf accounts (kjkmEndALL) hold `code`; with `withAttribute`, one with an
// attribute other than 0.
bool DemoZtHasKm(const DemoZt& zt, const QString& code, bool withAttribute);

// ---- lesson 33: the quick report ----

// The sample quick report of lesson 33, in the quick-report folder (QuickReportDir).
inline const QString DemoQtBBFile = QStringLiteral("快捷表_Vantrel财务自演示报表.xlsx");

// One sample item of the quick report: label, formula and note written into three adjacent
// cells of row `row` from column `col` (an empty label leaves its cell as it was).
struct DemoQtBBItem {
    int row = 0;
    int col = 0;
    QString label;
    QString formula;
    QString note;
};
// The nine sample items, and the six introduction texts written before them (cell row, text;
// all in column B).
const std::vector<DemoQtBBItem>& DemoQtBBItems();
const std::vector<std::pair<int, QString>>& DemoQtBBIntroTexts();

// Makes the sample quick report an empty workbook (one sheet) in QuickReportDir when it is not
// there; a workbook of that name is never replaced.  False with the reason in `*error`.
bool MakeDemoQuickReport(QString* error = nullptr);

// ---- lesson 32: the full-set export ----

// The demonstration's own export folder: OtherDir + "演示导出/" (ending in "/", as the folder
// picker leaves it).
QString DemoExportDir();
// The names the full-set export writes for the demo set into a folder for `year` and the month
// `month`: its workbooks of 凭证, 总账, 明细账 1 and 2 (the names of every mode), 日记账, and the
// copies of the set's month report.
QStringList DemoExportNames(const DemoZt& zt, int year, int month);
// Removes from DemoExportDir() the files of those names that an earlier run left, and nothing
// else; the folder is made when missing.  A folder that resolves to the system, report or
// quick-report folder is refused.  False with the reason in `*error`.
bool RemoveDemoExports(const DemoZt& zt, int year, int month, QString* error = nullptr);

// The message shown after the export: "已经导出到了 " + folder + " ，可以去查看！".
QString DemoExportDoneText(const QString& folder);

// The message shown when something unexpected stops a lesson.
QString DemoFailedText();
