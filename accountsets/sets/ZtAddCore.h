#pragma once
// The rules of the account-set creation wizard (TfrmZtAdd) that do not need a window: the list
// entries of the accounting systems of cwFrm.mdb (zdGL0), the names a new set's files get, the
// explanation texts the wizard shows, the chart preview, and the checks before creation.
// Abbreviations: see ARCHITECTURE.md, Glossary.

#include <vector>

#include <QString>
#include <QStringList>

// One row of zdGL0 as the wizard lists it.
struct ZdTemplate {
    int zdbh = 0;   // system number
    QString mc;     // name (some begin with spaces so that the list lines up)
    QString xh;     // order key; one beginning with 999 marks a discontinued system
    QString kjgs;   // code rule of its chart
    QString bbXls;  // file name of its report workbook in the system data folder
    QString memo;   // explanation; "[\]" stands for a line break
};

// Entry 0 of the list: no system chosen (five spaces in front).
inline const QString ZdNoneEntry = QStringLiteral("     ( 不选择 )");

// Shown when the creation cannot begin because cwSys.mdb cannot be read or opened.
inline const QString ZtCannotCreateText = QStringLiteral("无法创建！请检查。");

// The list entries: entry 0, then one entry per system in the given order, zdbh + four spaces +
// mc; discontinued systems only when `showPaused`.
QStringList BuildZdList(const std::vector<ZdTemplate>& systems, bool showPaused);

// The system number of a list entry: its first five characters, trimmed ("" for entry 0).
QString ZdNumberOfEntry(const QString& entry);

// The system a list entry stands for: the row of `systems` with the entry's number; nullptr for
// entry 0 ("( 不选择 )"), an empty entry and a number that no row has.
const ZdTemplate* FindZdTemplate(const std::vector<ZdTemplate>& systems, const QString& entry);

// The code rule the wizard offers before a system is chosen and for "( 不选择 )".
inline const QString ZtDefaultKjgs = QStringLiteral("4333");

// Names of a new set's files, from its ztGL ID.
QString ZtDbFileName(qint64 id);      // "cw<ID>.mdb"
QString ZtReportBookName(qint64 id);  // "报表定义_帐套<ID>.xlsx"
// The eMail column: "ZD=" + the trimmed list entry.
QString ZtOriginText(const QString& entry);

// Lines of the explanation memo: while nothing is chosen (shown with the window), after choosing
// "( 不选择 )", after choosing a system (its memo with "[\]" as line breaks), and while the code
// rule field has the focus.
QStringList ZtAddStartMemo();
QStringList ZtAddNoneMemo();
QStringList ZtAddSystemMemo(const QString& memo);
QStringList ZtAddRuleMemo();

// The name cell of the chart preview: four spaces per level below the first, then the name.
QString ZtPreviewName(const QString& mc, int jc);

// What the operator typed into the wizard, as the creation reads it.
struct ZtAddInput {
    QString name;                    // EditA1
    QString beginYear;               // EditA2
    QString beginMonth;              // EditA3
    QString dwmc;                    // EditB1
    QString dwzg, dwkj, dwsh, dwjz;  // EditB2 .. EditB5
    QString kjgs;                    // EditC1
    QString zdEntry;                 // the chosen lstZD entry
    bool zdChosen = false;           // an entry of lstZD is chosen (entry 0 counts)
    int currentYear = 0;             // the year the start year is checked against (± 100)
};

// Where a failed check sends the operator.
enum class ZtAddField { None, Name, BeginYear, BeginMonth, Company, System, Rule };

// The 0-based wizard page that holds the field.
int ZtAddPageOf(ZtAddField field);

// The start year: a number within `currentYear` ± 100.  False after the message of the failed
// check ("启用年为非法数值,请检查!", or the range) is shown through the message service.
bool CheckZtBeginYear(const QString& text, int currentYear);

// The checks before creation, stopping at the first failure, each failure shown as an
// information box through the message service: the set name (2 to 20 bytes: "账套名称太短,请检
// 查!" / "账套名称太长,请检查!"), not the trimmed name of an existing set, compared exactly
// ("系统中已存在同名账套！\n\n请另起一个账套名称。"), the start year (current year ± 100) and month
// (1 to 12) (checked when their fields are left, and again here so that a value that never
// passed that check cannot be stored), the company name (8 to 50 bytes), a chosen system ("请选
// 择一个会计科目体系！"), and the code rule (each of its faults; checked when its field is left,
// and again here).  `existingNames` are the stored names of every set; `namesReadable` false
// means cwSys.mdb could not be read: the check then fails with ZtCannotCreateText (after the
// length check of the name, which needs no database).  The name is expected trimmed.  Returns
// ZtAddField::None when every check passed, else the failed field.
ZtAddField CheckZtAddInput(const ZtAddInput& input, const QStringList& existingNames,
                           bool namesReadable);
