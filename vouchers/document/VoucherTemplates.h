#pragma once
// Voucher templates (凭证模板): named copies of the lines of a voucher that recurs, kept in the
// account-set database: one header row in pzmodelMcGL per template (number bh 1-255, name mc)
// and its lines in pzmodelDyGL (summary zy, account kjdm, item fzdm1, bill kind qtxx1,
// quantities jfSL/dfSL, prices jfDJ/dfDJ, amounts jfJE/dfJE), in stored order.  A template
// keeps no attribute, counter-party, bill number or flag of a line: loading takes them from the
// account and item again.
//
// Saving and deleting are each one transaction: a template is stored whole or not at all.
// Messages go through the message service (MessageService.h).

#include <vector>

#include <QString>

#include "vouchers/document/VoucherLine.h"
#include "vouchers/document/VoucherStore.h"

class VoucherDocument;

constexpr int kMaxVoucherTemplates = 255;

struct VoucherTemplateHeader {
    int bh = 0;
    QString mc;
};

// The templates of the set in name order (qryModelList).  False, with the reason, when the
// database cannot be read; `*list` is then empty.
[[nodiscard]] bool ReadVoucherTemplates(const QString& dbFile,
                                        std::vector<VoucherTemplateHeader>* list, QString* error);

// An item of the list: the name followed by the number right-aligned in a field of 100
// characters (outside the visible width).  TemplateNumberOfItem reads the number back from the
// item's last 5 characters (0 when there is none).
QString TemplateListItem(const VoucherTemplateHeader& header);
int TemplateNumberOfItem(const QString& item);

// The smallest of 1..255 that no template of `used` carries; 0 when all are taken.
int SmallestFreeTemplateNumber(const std::vector<int>& used);

enum class TemplateSaveResult {
    Saved,
    NothingToSave,  // the shown voucher has no stored row: nothing happens
    EmptyName,      // "模板名称不能为空！"
    Full,           // "现有模板已经达到 255 个了！无法再增加了！"
    Failed,         // the database could not be written: nothing stored
};

// Saves the stored rows of the shown voucher (`storedRows`, in the voucher's line order) as a
// new template named `name` (trimmed, cut to the column's 20 characters) under the smallest free
// number, header and lines in one transaction.  Says "增加成功！" on success and the refusal or
// failure otherwise.  `*bh` receives the number.
TemplateSaveResult SaveVoucherTemplate(const QString& dbFile, const QString& name,
                                       const std::vector<StoredVoucherRow>& storedRows,
                                       int* bh = nullptr, const VoucherStoreOptions& options = {});

// The lines of template `bh` as the preview grid (and then the entry grid) takes them: column 0
// the line number, 1 the summary, the account's name and attributes (7, 21, 23, 24) and the
// item's name and flag (3, 9, 22) from `lookups` (empty when the account or item no longer
// exists), 4/5 the amounts, 6 kjdm, 8 fzdm1, 11 qtxx1, 13-16 quantities and prices, 19 "*".
// False, with the reason, when the database cannot be read.
[[nodiscard]] bool ReadTemplateLines(const QString& dbFile, int bh, const VoucherLookups& lookups,
                                     std::vector<VoucherLine>* lines, QString* error);

// Loads template lines into the voucher being added or modified: when the voucher has one line
// (the starting line) they replace it, else they follow the last line; columns 1-24 are copied,
// every loaded line is marked "*", the lines are numbered again and the voucher is modified.
void LoadTemplateLines(VoucherDocument& doc, const std::vector<VoucherLine>& lines);

// The name of a list item (TemplateListItem without the number's field).
QString TemplateNameOfItem(const QString& item);

enum class TemplateDeleteResult {
    Deleted,
    Changed,  // template `bh` is gone or carries another name now: nothing deleted
    Failed,   // the database could not be written: nothing deleted, the reason given
};

// Deletes template `bh`, chosen from a list read earlier where it carried the name `name`: its
// lines, then its header, in one transaction, and only while the header still holds that name
// (another program copy may have deleted it meanwhile and saved another template under the
// freed number).
[[nodiscard]] TemplateDeleteResult DeleteVoucherTemplate(const QString& dbFile, int bh,
                                                         const QString& name, QString* error,
                                                         const VoucherStoreOptions& options = {});
