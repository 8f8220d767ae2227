#include "vouchers/document/VoucherDocument.h"

#include <QDate>

#include "core/base/Codes.h"
#include "core/base/MessageService.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbFailure.h"
#include "core/text/GbkText.h"
#include "vouchers/document/VoucherTexts.h"
#include "vouchers/document/VoucherValidation.h"

namespace {

// Category 50 日常业务 and its voucher commands.
constexpr int kRightDaily = 50;
constexpr int kRightAdd = 52;
constexpr int kRightDeleteOwn = 53;
constexpr int kRightDeleteOther = 54;
constexpr int kRightModifyOwn = 55;
constexpr int kRightModifyOther = 56;

// The description is cut to this many GBK bytes, never inside a character, and to the
// column's 40 characters (a long text of single-byte characters would not fit otherwise).
constexpr int kZyBytes = 48;
constexpr int kZyChars = 40;

const QString kYes = QStringLiteral("*");

QString FitSummary(const QString& typed) {
    QString fitted;
    int chars = 0;
    for (const Gbk::Char& ch : Gbk::Chars(Gbk::CutToBytes(typed.trimmed(), kZyBytes))) {
        if (chars == kZyChars) {
            break;
        }
        fitted += ch.text;
        ++chars;
    }
    return fitted;
}

// The rows with the columns that a change of the chart rewrites (accounts, items, their
// attributes, quantities and prices: moving rows to a new child account, changing an account's
// attribute, giving rows back to the parent) set to null.
std::vector<StoredVoucherRow> MaskedChartColumns(const std::vector<StoredVoucherRow>& rows) {
    static const QStringList chartColumns{
        QStringLiteral("kjdm"),  QStringLiteral("kjsx"), QStringLiteral("fzdm1"),
        QStringLiteral("fzdm2"), QStringLiteral("fzsx"), QStringLiteral("jfSL"),
        QStringLiteral("jfDJ"),  QStringLiteral("dfSL"), QStringLiteral("dfDJ")};
    std::vector<StoredVoucherRow> masked = rows;
    for (StoredVoucherRow& row : masked) {
        for (const QString& column : chartColumns) {
            const qsizetype i = PzGLColumns().indexOf(column);
            if (i >= 0 && static_cast<size_t>(i) < row.values.size()) {
                row.values[static_cast<size_t>(i)] = QVariant();
            }
        }
    }
    return masked;
}

// A whole number in a header edit; the conversion error the operator reads otherwise.
bool HeaderNumber(const QString& text, int* value, QString* error) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    if (!ok && error) {
        *error = QStringLiteral("“%1”不是有效的整数！").arg(text);
    }
    return ok;
}

}  // namespace

VoucherSettings ReadVoucherSettings(const QString& iniName) {
    VoucherSettings s;
    const QString section = QStringLiteral("RunParams");
    s.pzOrder = IniReadString(iniName, section, QStringLiteral("PZOrder"), QStringLiteral("0"));
    s.showMultiJD =
        IniReadString(iniName, section, QStringLiteral("ShowMultiJD"), QStringLiteral("0"));
    return s;
}

namespace {
const QString kSaveFailed =
    QStringLiteral("保存失败！本笔凭证没有写入账套，账套中的凭证保持原样。");
const QString kReadFailed = QStringLiteral("无法读取凭证！");
const QString kNumberUsed = QStringLiteral("该凭证号已经存在，请更换！");
}  // namespace

QString SaveFailedText(const QString& reason) {
    return DbFailureText(kSaveFailed, reason);
}

VoucherDocument::VoucherDocument() {
    ResetLines();
}

// ---- the account set ----

bool VoucherDocument::SetAccountSet(const VoucherSetInfo& info, QString* error) {
    set_ = info;
    queryOpen_ = false;
    stored_.clear();
    mode_ = VoucherMode::Browse;
    modified_ = false;
    modiZDResult_ = 0;
    ClearVoucher();
    return ReloadLookups(error);
}

bool VoucherDocument::ReloadLookups(QString* error) {
    lookupsStale_ = false;
    if (!IsSetOpen()) {
        lookups_ = {};
        return true;
    }
    return ReadVoucherLookups(set_.dbFile, &lookups_, error);
}

void VoucherDocument::ChartChanged(ChartChange change) {
    lookupsStale_ = true;
    if (change == ChartChange::Accounts) {
        // The grid stays as typed; the rows are read again by the key the voucher was loaded
        // with, so a header being edited never makes the save lose track of the voucher.
        (void)ReopenLoadedVoucher();
    }
}

// ---- the grid ----

void VoucherDocument::ResetLines() {
    lines_.assign(1, VoucherLine());
    Renumber();
    curRow_ = 1;
    curCol_ = 1;
}

void VoucherDocument::Renumber() {
    for (size_t i = 0; i < lines_.size(); ++i) {
        lines_[i][kColLineNo] = QString::number(i + 1);
    }
}

void VoucherDocument::ClearVoucher() {
    ResetLines();
}

void VoucherDocument::EditCell(int col, int row, const QString& text) {
    VoucherLine& line = Line(row);
    line[col] = text;
    line[kColMark] = kYes;
    modified_ = true;
}

int VoucherDocument::AppendLine() {
    VoucherLine line;
    line[kColMark] = kYes;
    lines_.push_back(line);
    Renumber();
    modified_ = true;
    return LineCount();
}

void VoucherDocument::InsertLine(int row) {
    VoucherLine line;
    line[kColMark] = kYes;
    lines_.insert(lines_.begin() + (row - 1), line);
    Renumber();
    modified_ = true;
}

void VoucherDocument::DeleteLine(int row) {
    lines_.erase(lines_.begin() + (row - 1));
    if (lines_.empty()) {
        lines_.emplace_back();
    }
    if (row <= LineCount()) {
        Line(row)[kColMark] = kYes;
    }
    Renumber();
    curRow_ = std::min(curRow_, LineCount());
    modified_ = true;
}

void VoucherDocument::MoveLine(int from, int to) {
    if (from < 1 || from > LineCount() || to < 1 || to > LineCount() || from == to) {
        return;
    }
    VoucherLine line = lines_[static_cast<size_t>(from - 1)];
    lines_.erase(lines_.begin() + (from - 1));
    lines_.insert(lines_.begin() + (to - 1), line);
    for (VoucherLine& l : lines_) {
        l[kColMark] = kYes;
    }
    Renumber();
    modified_ = true;
}

double VoucherDocument::DebitTotal() const {
    double sum = 0;
    for (const VoucherLine& line : lines_) {
        sum += CellNumber(line[kColJfJE]);
    }
    return sum;
}

double VoucherDocument::CreditTotal() const {
    double sum = 0;
    for (const VoucherLine& line : lines_) {
        sum += CellNumber(line[kColDfJE]);
    }
    return sum;
}

// ---- the line rules ----

void VoucherDocument::FillEmptyNumbers(int row) {
    if (row < 1 || row > LineCount()) {
        return;
    }
    ::FillEmptyNumbers(Line(row));
}

bool VoucherDocument::LineNeedsAuxData(int row) {
    if (!IsSetOpen() || row < 1 || row > LineCount()) {
        return false;
    }
    FillEmptyNumbers(row);
    return NeedsAuxData(Line(row));
}

bool VoucherDocument::CheckLineAuxData(int col, int row) {
    if (!IsSetOpen() || row < 1 || row > LineCount()) {
        return false;
    }
    // The grid's current line is completed, and the line judged when its amounts are.
    FillEmptyNumbers(curRow_);
    if (col == kColJfJE || col == kColDfJE) {
        FillEmptyNumbers(row);
    }
    return IsCellComplete(Line(row), col);
}

// ---- the record ----

bool VoucherDocument::OpenVoucherQuery(const QString& year, const QString& month, bool force,
                                       const QString& pzh, QString* error) {
    if (!IsSetOpen()) {
        return false;
    }
    if (!force && queryOpen_ && year == queryYear_ && month == queryMonth_ && pzh == queryPzh_) {
        return true;
    }
    queryOpen_ = false;
    stored_.clear();
    int y = 0, m = 0, n = 0;
    QString why;
    if (!HeaderNumber(year, &y, &why) || !HeaderNumber(month, &m, &why) ||
        !HeaderNumber(pzh, &n, &why)) {
        if (error) {
            *error = why;
        }
        return false;
    }
    QString readError;
    if (!ReadVoucherRows(set_.dbFile, y, m, n, settings_.pzOrder, &stored_, &readError)) {
        if (error) {
            *error = DbFailureText(kReadFailed, readError);
        }
        return false;
    }
    queryOpen_ = true;
    queryYear_ = year;
    queryMonth_ = month;
    queryPzh_ = pzh;
    return true;
}

bool VoucherDocument::ReopenLoadedVoucher(QString* error) {
    if (!queryOpen_) {
        return true;
    }
    const QString year = queryYear_, month = queryMonth_, pzh = queryPzh_;
    if (mode_ != VoucherMode::Modify) {
        return OpenVoucherQuery(year, month, true, pzh, error);
    }
    // While the voucher is modified its stored rows are what the save checks the voucher against.
    // A change of the chart rewrites the accounts, items and quantities of its rows: those are
    // taken over.  Anything else another program copy changed (amounts, summaries, the header,
    // the lines themselves) is not: the save then finds the voucher changed and refuses it.
    const LoadedVoucher loaded = Loaded();
    std::vector<StoredVoucherRow> now;
    QString readError;
    if (!ReadVoucherRows(set_.dbFile, loaded.year, loaded.month, loaded.pzh, settings_.pzOrder,
                         &now, &readError)) {
        if (error) {
            *error = DbFailureText(kReadFailed, readError);
        }
        return false;
    }
    if (SameStoredRows(MaskedChartColumns(stored_), MaskedChartColumns(now))) {
        stored_ = std::move(now);
    }
    return true;
}

LoadedVoucher VoucherDocument::Loaded() const {
    LoadedVoucher loaded;
    loaded.year = queryYear_.trimmed().toInt();
    loaded.month = queryMonth_.trimmed().toInt();
    loaded.pzh = queryPzh_.trimmed().toInt();
    loaded.rows = stored_;
    return loaded;
}

void VoucherDocument::FillLineFromStored(VoucherLine& line, const StoredVoucherRow& row) const {
    line[kColZy] = row.Text(QStringLiteral("zy"));
    line[kColJfJE] = row.Text(QStringLiteral("jfJE"));
    line[kColDfJE] = row.Text(QStringLiteral("dfJE"));
    line[kColKjdm] = row.Text(QStringLiteral("kjdm"));
    line[kColFzdm1] = row.Text(QStringLiteral("fzdm1"));
    line[kColFzdm2] = row.Text(QStringLiteral("fzdm2"));
    line[kColQtxx1] = row.Text(QStringLiteral("qtxx1"));
    line[kColQtxx2] = row.Text(QStringLiteral("qtxx2"));
    line[kColJfSL] = row.Text(QStringLiteral("jfSL"));
    line[kColJfDJ] = row.Text(QStringLiteral("jfDJ"));
    line[kColDfSL] = row.Text(QStringLiteral("dfSL"));
    line[kColDfDJ] = row.Text(QStringLiteral("dfDJ"));
    line[kColBz] = row.Text(QStringLiteral("bz"));
    line[kColRowId] = row.Text(QStringLiteral("ID"));
    line[kColMark].clear();
    line[kColStoredKjSx] = row.Text(QStringLiteral("kjsx"));
    line[kColStoredFzSx] = row.Text(QStringLiteral("fzsx"));

    const auto account = lookups_.accounts.constFind(line[kColKjdm]);
    if (account != lookups_.accounts.constEnd()) {
        line[kColKmName] = account->mc;
        line[kColKjSx] = account->sx;
        line[kColKmLb] = account->lb;
        line[kColKmFx] = account->fx;
    }
    const qint64 fzdm1 = row.Value(QStringLiteral("fzdm1")).toLongLong();
    if (fzdm1 > 0) {
        const auto item = lookups_.items.constFind(fzdm1);
        if (item != lookups_.items.constEnd()) {
            line[kColFzName] = item->mc;
            line[kColFzSx] = item->sx;
        }
    } else {
        line[kColFzSx] = QString::number(ToCode(FzSx::None));
    }
    const qint64 fzdm2 = row.Value(QStringLiteral("fzdm2")).toLongLong();
    if (fzdm2 > 0) {
        const auto item = lookups_.items.constFind(fzdm2);
        if (item != lookups_.items.constEnd()) {
            line[kColFzdm2Name] = item->mc;
        }
    }
}

void VoucherDocument::ShowVoucher() {
    mode_ = VoucherMode::Browse;
    modified_ = false;
    shownYear_ = header_.year;
    shownMonth_ = header_.month;
    shownPzh_ = header_.pzh;
    ClearVoucher();
    header_.fjs = QStringLiteral("0");  // an empty number shows no attachments
    if (!queryOpen_ || stored_.empty()) {
        return;
    }
    const StoredVoucherRow& first = stored_.front();
    header_.year = first.Text(QStringLiteral("year"));
    header_.month = first.Text(QStringLiteral("month"));
    header_.day = first.Text(QStringLiteral("day"));
    header_.pzh = first.Text(QStringLiteral("pzh"));
    header_.fjs = first.Text(QStringLiteral("fjs"));
    lines_.assign(stored_.size(), VoucherLine());
    for (size_t i = 0; i < stored_.size(); ++i) {
        FillLineFromStored(lines_[i], stored_[i]);
    }
    Renumber();
}

VoucherDocument::Signers VoucherDocument::ShownSigners() const {
    if (stored_.empty()) {
        return {};
    }
    const StoredVoucherRow& first = stored_.front();
    return {first.Text(QStringLiteral("zgRen")), first.Text(QStringLiteral("jzRen")),
            first.Text(QStringLiteral("shRen")), first.Text(QStringLiteral("zdRen"))};
}

bool VoucherDocument::LoadVoucher(const QString& year, const QString& month, const QString& pzh,
                                  QString* error) {
    header_.year = year;
    header_.month = month;
    header_.pzh = pzh;
    const bool ok = OpenVoucherQuery(year, month, true, pzh, error);
    ShowVoucher();
    return ok;
}

bool VoucherDocument::HasOwnOrOtherRight(int ownRight, int otherRight) const {
    // The preparer of the loaded voucher's last line; an empty number counts as another's.
    const bool own = !stored_.empty() &&
                     stored_.back().Text(QStringLiteral("zdRen")).trimmed() == CurUserMc.trimmed();
    return HasRight(kRightDaily, own ? ownRight : otherRight);
}

void VoucherDocument::EndInBrowse() {
    mode_ = VoucherMode::Browse;
    modified_ = false;
}

void VoucherDocument::BeginAdd() {
    if (!HasRight(kRightDaily, kRightAdd)) {
        return;
    }
    mode_ = VoucherMode::Add;
    modified_ = false;
    int y = 0, m = 0;
    int pzhMax = 0;
    QString error;
    if (HeaderNumber(header_.year, &y, nullptr) && HeaderNumber(header_.month, &m, nullptr) &&
        !ReadMonthMaxPzh(set_.dbFile, y, m, &pzhMax, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取本月的凭证号！"), error));
        pzhMax = 0;
    }
    int current = 0;
    if (pzhMax > 0 && !HeaderNumber(header_.pzh, &current, &error)) {
        ShowError(error);  // the number is left for the operator to type
    } else if (pzhMax > 0) {
        if (pzhMax > current) {
            if (AskYesNo(VoucherText::kTextInsertAskHead + QString::number(current) +
                         VoucherText::kTextInsertAskTail)) {
                ShiftVoucherNumbers(current, 0);
            }
        } else {
            header_.pzh = QString::number(current + 1);
        }
    }
    header_.fjs = QStringLiteral("0");
    ClearVoucher();
}

void VoucherDocument::DeleteVoucher() {
    if (!queryOpen_) {
        return;
    }
    if (!HasOwnOrOtherRight(kRightDeleteOwn, kRightDeleteOther)) {
        return;
    }
    if (!AskYesNo(QStringLiteral("确实要删除本笔凭证吗？"))) {
        return;
    }
    if (!stored_.empty() && stored_.front().IsAuto()) {
        ShowInformation(VoucherText::kTextAutoDeleteReminder);
    }
    if (mode_ == VoucherMode::Add) {
        ClearVoucher();  // the voucher being entered is discarded
    } else if (!stored_.empty()) {
        QString error;
        switch (DeleteLoadedVoucher(set_.dbFile, Loaded(), &error, storeOptions_)) {
            case VoucherDeleteResult::Changed:
                ShowWarning(VoucherText::kTextChangedNotDeleted);
                return;  // the voucher, the lines and the mode stay as they were
            case VoucherDeleteResult::Failed:
                ShowError(DbFailureText(QStringLiteral("删除失败！本笔凭证没有删除。"), error));
                return;
            case VoucherDeleteResult::Deleted:
                break;
        }
        ClearVoucher();
        stored_.clear();
        ShowInformation(QStringLiteral("删除完毕！"));
    } else {
        ClearVoucher();
        const QString number = header_.pzh.trimmed();
        if (AskYesNo(QStringLiteral("当前凭证号 #") + number + QStringLiteral(" 为空 ") +
                     QStringLiteral("\n\n") +
                     QStringLiteral("是否要将本号之后的所有凭证号都前移一位？"))) {
            ShiftVoucherNumbers(number.toInt(), 1);
        }
    }
    EndInBrowse();
}

void VoucherDocument::BeginModify() {
    if (!queryOpen_) {
        return;
    }
    if (mode_ == VoucherMode::Browse && LineCount() <= 1) {
        ShowInformation(VoucherText::kTextModifyHint);
    }
    if (stored_.empty()) {
        return;
    }
    if (!HasOwnOrOtherRight(kRightModifyOwn, kRightModifyOther)) {
        return;
    }
    if (stored_.front().IsAuto()) {
        ShowWarning(VoucherText::kTextAutoModifyRefused);
        return;
    }
    mode_ = VoucherMode::Modify;
    modified_ = false;
    shownYear_ = header_.year;
    shownMonth_ = header_.month;
    shownPzh_ = header_.pzh;
    origDay_ = header_.day;
    origFjs_ = header_.fjs;
    SetCurrentCell(1, 1);
}

void VoucherDocument::SetSignerChoice(bool confirmed, bool rewriteSigners, bool rewritePreparer) {
    modiZDResult_ = confirmed ? 1 : 0;
    modiZDSigners_ = rewriteSigners;
    modiZDPreparer_ = rewritePreparer;
    if (confirmed) {
        for (VoucherLine& line : lines_) {
            line[kColMark] = kYes;
        }
        modified_ = true;
    }
}

void VoucherDocument::Cancel() {
    if (!AskYesNo(QStringLiteral("确实要放弃吗？"))) {
        return;
    }
    ClearVoucher();
    if (mode_ == VoucherMode::Modify) {
        // The voucher of the loaded key is read and shown again, header included: as it is
        // stored now, which another program copy may have changed meanwhile.
        header_.year = queryYear_;
        header_.month = queryMonth_;
        header_.pzh = queryPzh_;
        (void)OpenVoucherQuery(queryYear_, queryMonth_, true, queryPzh_);
        ShowVoucher();
    }
    EndInBrowse();
    modiZDResult_ = 0;
}

void VoucherDocument::ShiftVoucherNumbers(int fromPzh, int direction) {
    int y = 0, m = 0;
    if (!HeaderNumber(header_.year, &y, nullptr) || !HeaderNumber(header_.month, &m, nullptr)) {
        return;
    }
    QString error;
    const ShiftResult result =
        ShiftPzhInMonth(set_.dbFile, y, m, fromPzh, direction, nullptr, &error, storeOptions_);
    switch (result) {
        case ShiftResult::EmptyMonth:
            return;
        case ShiftResult::Failed:
            ShowError(DbFailureText(QStringLiteral("凭证号没有被移动！"), error));
            return;
        case ShiftResult::Moved:
        case ShiftResult::NothingMoved:
            break;
    }
    const QString from = QString::number(fromPzh);
    if (direction != 0) {
        // The voucher that now holds the number is shown.
        header_.pzh = from;
        (void)OpenVoucherQuery(header_.year, header_.month, true, from);
        ShowVoucher();
    } else {
        (void)OpenVoucherQuery(header_.year, header_.month, true, from);
    }
    ShowInformation(result == ShiftResult::Moved ? QStringLiteral("凭证号移动成功！")
                                                 : QStringLiteral("凭证号没有被移动！"));
}

// ---- saving ----

bool VoucherDocument::RowValues(int row, VoucherRowValues* v, QString* error) const {
    if (!HeaderNumber(header_.year, &v->year, error) ||
        !HeaderNumber(header_.month, &v->month, error) ||
        !HeaderNumber(header_.day, &v->day, error) || !HeaderNumber(header_.pzh, &v->pzh, error) ||
        !HeaderNumber(header_.fjs, &v->fjs, error)) {
        return false;
    }
    const VoucherLine& line = Line(row);
    v->xhInPzh = row;
    v->zy = FitSummary(line[kColZy]);
    auto number = [&](int col, double* out) {
        if (IsBlankCell(line[col])) {
            *out = 0;
            return true;
        }
        bool ok = false;
        *out = CellNumber(line[col], &ok);
        if (!ok && error) {
            *error = QStringLiteral("第%1行：“%2”不是有效的数值！").arg(row).arg(line[col]);
        }
        return ok;
    };
    double kjsx = 0, fzdm1 = 0, fzsx = 0, fzdm2 = 0;
    if (!number(kColJfJE, &v->jfJE) || !number(kColDfJE, &v->dfJE) || !number(kColKjSx, &kjsx) ||
        !number(kColFzdm1, &fzdm1) || !number(kColFzSx, &fzsx) || !number(kColFzdm2, &fzdm2) ||
        !number(kColJfSL, &v->jfSL) || !number(kColJfDJ, &v->jfDJ) || !number(kColDfSL, &v->dfSL) ||
        !number(kColDfDJ, &v->dfDJ)) {
        return false;
    }
    v->kjdm = line[kColKjdm];
    v->kjsx = static_cast<int>(kjsx);
    v->fzdm1 = static_cast<qint64>(fzdm1);
    v->fzsx = static_cast<int>(fzsx);
    v->fzdm2 = static_cast<qint64>(fzdm2);
    v->qtxx1 = line[kColQtxx1];
    v->qtxx2 = line[kColQtxx2];
    v->bz = line[kColBz];

    const bool dialogConfirmed = mode_ == VoucherMode::Modify && modiZDResult_ == 1;
    v->writePreparer = !dialogConfirmed || modiZDPreparer_;
    v->writeSigners = !dialogConfirmed || modiZDSigners_;
    v->preparer = CurUserMc;
    v->auditor = set_.sh;
    v->bookKeeper = set_.jz;
    v->supervisor = set_.zg;
    return true;
}

bool VoucherDocument::CheckHeaderForSave(bool modify, SaveKey* key) {
    QString why;
    if (!HeaderNumber(header_.year, &key->year, &why) ||
        !HeaderNumber(header_.month, &key->month, &why) ||
        !HeaderNumber(header_.day, &key->day, &why)) {
        ShowError(why);
        return false;
    }
    // Something to save: a modification whose key or day was changed counts as changed.
    if (modify && (header_.year.trimmed() != shownYear_.trimmed() ||
                   header_.month.trimmed() != shownMonth_.trimmed() ||
                   header_.day.trimmed() != origDay_.trimmed() ||
                   header_.pzh.trimmed() != shownPzh_.trimmed())) {
        modified_ = true;
    }
    if (!modify && !modified_) {
        ShowInformation(QStringLiteral("没有修改，不必保存！"));
        return false;
    }
    // The day within the month (a month outside 1-12 or a day below 1 is no date either).
    const int y = key->year, m = key->month, d = key->day;
    if (m < 1 || m > 12) {
        ShowWarning(QStringLiteral("月 非法！请修改！"));
        return false;
    }
    if (d > QDate(y, m, 1).daysInMonth()) {
        ShowWarning(QStringLiteral("日 大于该月份的最大日期，非法！请修改！"));
        return false;
    }
    if (d < 1) {
        ShowWarning(QStringLiteral("日 非法！请修改！"));
        return false;
    }
    // The month against the set's start month (refused) and its bookkeeping month (asked).
    const int ym = y * 12 + m;
    if (ym < set_.beginYear * 12 + set_.beginMonth) {
        ShowWarning(QStringLiteral("年月小于账套的启用年月，非法！请修改！"));
        return false;
    }
    const int jzYm = set_.jzYear * 12 + set_.jzMonth;
    if (ym > jzYm && !AskYesNo(VoucherText::kTextNotJzMonth)) {
        return false;
    }
    if (ym < jzYm && !AskYesNo(VoucherText::kTextClosedMonth)) {
        return false;
    }
    // The number: a whole number above 0, not taken by another voucher (checked again under the
    // write lock).
    if (!HeaderNumber(header_.pzh, &key->pzh, &why)) {
        ShowError(why);
        return false;
    }
    if (key->pzh <= 0) {
        ShowWarning(QStringLiteral("非法凭证号，请更换！"));
        return false;
    }
    key->keyChanged = modify && (header_.year.trimmed() != shownYear_.trimmed() ||
                                 header_.month.trimmed() != shownMonth_.trimmed() ||
                                 header_.pzh.trimmed() != shownPzh_.trimmed());
    if (!modify || key->keyChanged) {
        QString error;
        if (VoucherNumberUsed(set_.dbFile, y, m, key->pzh, &error)) {
            ShowWarning(kNumberUsed);
            return false;
        }
        if (!error.isEmpty()) {
            ShowError(SaveFailedText(error));
            return false;
        }
    }
    return true;
}

bool VoucherDocument::DiscardVoucherWithoutAccount(bool modify) {
    if (modify && !stored_.empty()) {
        QString error;
        switch (DeleteLoadedVoucher(set_.dbFile, Loaded(), &error, storeOptions_)) {
            case VoucherDeleteResult::Changed:
                ShowWarning(VoucherText::kTextChangedNotSaved);
                return false;
            case VoucherDeleteResult::Failed:
                ShowError(SaveFailedText(error));
                return false;
            case VoucherDeleteResult::Deleted:
                break;
        }
        stored_.clear();
    }
    ClearVoucher();
    ShowWarning(QStringLiteral("凭证不完整：只有一行，没有保存！"));
    EndInBrowse();
    return false;
}

bool VoucherDocument::BuildVoucherWrite(bool modify, const SaveKey& key, VoucherWrite* write) {
    write->year = key.year;
    write->month = key.month;
    write->pzh = key.pzh;
    write->requireFreeNumber = !modify || key.keyChanged;
    write->checkLoaded = modify;
    if (modify) {
        write->loaded = Loaded();
        // The stored rows whose lines are gone are deleted.
        for (const StoredVoucherRow& row : stored_) {
            const QString id = row.Text(QStringLiteral("ID"));
            const bool kept = std::any_of(lines_.begin(), lines_.end(), [&](const VoucherLine& l) {
                return l[kColRowId].trimmed() == id;
            });
            if (!kept) {
                write->deleteIds.push_back(row.Id());
            }
        }
    }
    // New lines are appended; a modification rewrites the stored rows of the changed lines.
    for (int row = 1; row <= LineCount(); ++row) {
        const VoucherLine& line = Line(row);
        VoucherWrite::Line out;
        const QString id = line[kColRowId].trimmed();
        if (modify && !id.isEmpty()) {
            if (!line.IsMarked()) {
                continue;
            }
            const auto found = std::find_if(
                stored_.begin(), stored_.end(),
                [&](const StoredVoucherRow& r) { return r.Text(QStringLiteral("ID")) == id; });
            if (found == stored_.end()) {
                continue;  // no longer stored
            }
            out.id = found->Id();
        }
        QString error;
        if (!RowValues(row, &out.values, &error)) {
            ShowError(kSaveFailed + QStringLiteral("\n\n") + error);  // a cell that is no number
            return false;
        }
        write->lines.push_back(std::move(out));
    }
    return true;
}

void VoucherDocument::ShowSavedVoucher(qint64 savedRowId) {
    modiZDResult_ = 0;
    EndInBrowse();
    if (lookupsStale_) {
        (void)ReloadLookups(nullptr);  // a failure here is ignored: the names show empty
    }
    // The voucher just written, found by one of its rows: another program copy may have moved
    // its number since the save (an insertion before it), and whatever voucher holds the saved
    // number now is not this one.  A voucher deleted meanwhile shows empty.
    std::vector<StoredVoucherRow> rows;
    queryOpen_ = savedRowId > 0 &&
                 ReadVoucherRowsOfRow(set_.dbFile, savedRowId, settings_.pzOrder, &rows, nullptr);
    stored_ = std::move(rows);
    if (!stored_.empty()) {
        header_.year = stored_.front().Text(QStringLiteral("year"));
        header_.month = stored_.front().Text(QStringLiteral("month"));
        header_.pzh = stored_.front().Text(QStringLiteral("pzh"));
    }
    queryYear_ = header_.year;
    queryMonth_ = header_.month;
    queryPzh_ = header_.pzh;
    ShowVoucher();
    ShowInformation(QStringLiteral("保存成功！"));
}

bool VoucherDocument::Save() {
    if (mode_ != VoucherMode::Add && mode_ != VoucherMode::Modify) {
        return false;
    }
    const bool modify = mode_ == VoucherMode::Modify;
    SaveKey key;
    if (!CheckHeaderForSave(modify, &key)) {
        return false;
    }
    // A modification that moves the voucher, or changes its day or attachments, rewrites every
    // line.
    if (modify && (key.keyChanged || header_.day.trimmed() != origDay_.trimmed() ||
                   header_.fjs.trimmed() != origFjs_.trimmed())) {
        for (VoucherLine& line : lines_) {
            line[kColMark] = kYes;
        }
    }
    // A voucher of one line without an account is no voucher.
    if (LineCount() == 1 && Line(1)[kColKjdm].trimmed().isEmpty()) {
        return DiscardVoucherWithoutAccount(modify);
    }
    if (!ValidateVoucher()) {
        return false;
    }
    // The rows to write, all in one transaction.
    VoucherWrite write;
    if (!BuildVoucherWrite(modify, key, &write)) {
        return false;
    }
    QString error;
    qint64 savedRowId = 0;
    switch (WriteVoucher(set_.dbFile, write, &error, storeOptions_, &savedRowId)) {
        case VoucherWriteResult::NumberUsed:
            ShowWarning(kNumberUsed);
            return false;
        case VoucherWriteResult::Changed:
            ShowWarning(VoucherText::kTextChangedNotSaved);
            return false;
        case VoucherWriteResult::Failed:
            ShowError(SaveFailedText(error));
            return false;
        case VoucherWriteResult::Written:
            break;
    }
    if (afterSaveWrite_) {
        afterSaveWrite_();
    }
    ShowSavedVoucher(savedRowId);
    return true;
}

// ---- validation ----

bool VoucherDocument::ValidateVoucher() {
    VoucherCheckOptions options;
    options.setOpen = IsSetOpen();
    options.modify = mode_ == VoucherMode::Modify;
    options.multiJdHint = settings_.showMultiJD == QStringLiteral("0");
    const std::vector<VoucherFinding> findings = CheckVoucherLines(lines_, options);
    for (const VoucherFinding& finding : findings) {
        const QString text = VoucherFindingText(finding);
        switch (KindOf(finding.fault)) {
            case FindingKind::Hint:
                ShowInformation(text);
                continue;
            case FindingKind::Question:
                if (AskYesNo(text)) {
                    continue;
                }
                TakeCheckedLines(&finding);
                return false;
            case FindingKind::Stop:
                break;
        }
        TakeCheckedLines(&finding);
        if (finding.fault == VoucherFault::AmountNotNumber) {
            ShowError(text);
        } else {
            ShowWarning(text);
        }
        switch (finding.fault) {
            case VoucherFault::BothSidesZero:
                SetCurrentCell(curCol_, finding.row);
                break;
            case VoucherFault::AmountNotNumber:
            case VoucherFault::AccountNameWithoutCode:
            case VoucherFault::NoAccount:
            case VoucherFault::NoItem:
            case VoucherFault::NoAuxData:
            case VoucherFault::AmountNotQuantityTimesPrice:
                SetCurrentCell(finding.col, finding.row);
                break;
            default:
                break;
        }
        return false;
    }
    TakeCheckedLines(nullptr);
    return true;
}

void VoucherDocument::TakeCheckedLines(const VoucherFinding* stop) {
    const bool lineByLine = stop && IsLineByLineFault(stop->fault);
    const int reached = lineByLine ? stop->row : LineCount();
    for (int row = 1; row <= reached; ++row) {
        FillEmptyNumbers(row);
        const bool noNumber =
            stop && stop->fault == VoucherFault::AmountNotNumber && row == stop->row;
        if (!noNumber) {
            (void)RoundLineAmounts(Line(row));
        }
    }
}
