#include "vouchers/entry/MyPzSr.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "core/app/CommandPlaceholder.h"
#include "core/app/CommandRegistry.h"
#include "core/base/KeyWindowUi.h"
#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/base/StringGrid.h"
#include "core/db/DbFailure.h"
#include "core/print/VoucherPrintRequest.h"
#include "vouchers/document/GeneratedVouchers.h"
#include "vouchers/document/VoucherTemplates.h"
#include "vouchers/entry/MyPzSrPrivate.h"
#include "vouchers/entry/MyPzSr_DelSome.h"
#include "vouchers/entry/MyPzSr_modiZD.h"
#include "vouchers/entry/VoucherEntryRequests.h"

// The entry window's 其他快捷 menu, the dialogs its entries open (through the command registry,
// each with its request and its result) and the signer dialog of ←修改本行.  Each is a panel of
// this window (KeyWindow::Run), so that the keys typed as it opens and closes stay in the window.

using namespace PzSrWindow;

namespace {

const QString kSignerOnlyModify =
    QStringLiteral("先点击『修改本笔』，再点击『←修改本行』，才能修改制单人等信息！");

}  // namespace

void TfrmPzSr::lblModiZDClick() {
    if (doc_.Mode() != VoucherMode::Modify) {
        ShowInformation(kSignerOnlyModify);
        return;
    }
    SignerRequest request;
    request.zg = doc_.SetInfo().zg;
    request.jz = doc_.SetInfo().jz;
    request.sh = doc_.SetInfo().sh;
    request.user = CurUserMc;
    request.rewriteSigners = signerBoxes_.rewriteSigners;
    request.rewritePreparer = signerBoxes_.rewritePreparer;
    SignerResult result;
    {
        TfrmPzSr_modiZD dialog(request, this);
        KeyWindow::Run(dialog);
        result = dialog.TakeResult();
    }
    // The boxes open as the operator left them, until this window closes.
    signerBoxes_ = {result.rewriteSigners, result.rewritePreparer};
    const bool signers = result.rewriteSigners;
    const bool preparer = result.rewritePreparer;
    if (!result.confirmed) {
        doc_.SetSignerChoice(false, false, false);
        return;
    }
    doc_.SetSignerChoice(true, signers, preparer);
    if (signers) {
        lblSH->setText(QStringLiteral("审核：") + doc_.SetInfo().sh);
        lblJZ->setText(QStringLiteral("记账：") + doc_.SetInfo().jz);
        lblZG->setText(QStringLiteral("主管：") + doc_.SetInfo().zg);
    }
    if (preparer) {
        lblZD->setText(QStringLiteral("制单：") + CurUserMc);
    }
    SyncGrid();
}

// ---- 其他快捷 ----

void TfrmPzSr::btnOtherClick() {
    if (!SetOpen()) {
        ShowInformation(kNoSet);
        return;
    }
    delete otherMenu_;
    otherMenu_ = new QMenu(this);
    otherMenu_->setObjectName(QStringLiteral("PzSrOtherMenu"));
    const QStringList& captions = OtherMenuCaptions();
    const auto enabled = OtherMenuEnabled(doc_.Mode(), StringGrid1->RowCount());
    for (int i = 0; i < kOtherMenuCount; ++i) {
        if (captions.at(i) == QStringLiteral("-")) {
            otherMenu_->addSeparator();
            continue;
        }
        QAction* action = otherMenu_->addAction(captions.at(i));
        action->setObjectName(QStringLiteral("OtherMenuItem%1").arg(i));
        action->setEnabled(enabled[static_cast<size_t>(i)]);
        connect(action, &QAction::triggered, this, [this, i] { OtherMenuClick(i); });
    }
    const QPoint at = mapToGlobal(QPoint(btnOther->x() + 2 * btnOther->width(), Panel6->y() + 33));
    otherMenu_->popup(at);  // the chosen entry runs OtherMenuClick
}

void TfrmPzSr::OtherMenuClick(int position) {
    if (!SetOpen()) {
        return;
    }
    switch (position) {
        case 0:
            SaveLineSummary();
            break;
        case 5:
            ShowInformation(QStringLiteral("请在【数据输出－－凭证一览表】中导出凭证，\n\n") +
                            QStringLiteral("其导出后的 Excel文件符合在这里导入的格式。"));
            break;
        case 13:
            DeleteSomeVouchers();
            break;
        case 14:
        case 15:
            if (doc_.Mode() != VoucherMode::Add) {
                ShowInformation(QStringLiteral("请先点击[新增一笔]，并输入年、月、凭证号，\n\n") +
                                (position == 14 ? QStringLiteral("再生成折旧凭证。")
                                                : QStringLiteral("再生成汇兑损益凭证。")));
                break;
            }
            OpenLaterCommand(position);
            break;
        case 2:
        case 3:
        case 6:
        case 8:
        case 9:
        case 10:
        case 12:
            OpenLaterCommand(position);
            break;
        default:
            break;
    }
}

void TfrmPzSr::OpenLaterCommand(int position) {
    QString windowClass;
    QString caption;
    switch (position) {
        case 2:
        case 3:
            windowClass = QStringLiteral("TfrmPzModel");
            break;
        case 6:
            OpenXlsImport();
            return;
        case 8:
        case 9:
        case 10:
            windowClass = QStringLiteral("TfrmPzSr_FrmOther");
            break;
        case 12:
            windowClass = QStringLiteral("TfrmPzSr_SortPzh");
            break;
        case 14:
            windowClass = QStringLiteral("TfrmPzSr_zj");
            break;
        case 15:
            windowClass = QStringLiteral("TfrmPzSr_hdsy");
            break;
        default:
            return;
    }
    if (caption.isEmpty()) {
        caption = OtherMenuCaptions().at(position);
    }
    const CommandWindowEntry* entry = FindCommandWindow(windowClass);
    if (!entry) {
        CommandPlaceholder placeholder(caption, windowClass, this);
        KeyWindow::Run(placeholder);
        return;
    }
    PullHeader();  // the dialog works on the header as typed
    std::unique_ptr<QDialog> window = entry->create(ToolRequest(position));
    if (!window) {
        return;
    }
    if (entry->prepare) {
        entry->prepare(*window);
    }
    KeyWindow::Run(*window);
    const std::any result = entry->result ? entry->result(*window) : std::any();
    window.reset();
    if (TakeToolDialogResult(result)) {
        return;
    }
    // The registered dialog has worked on this window's set: what it changed is shown.
    if (doc_.Mode() == VoucherMode::Browse) {
        OpenAndShow(true);
    } else {
        ShowDocument();
    }
}

void TfrmPzSr::OpenPrintSettings() {
    const CommandWindowEntry* entry = FindCommandWindow(kPrintSet2Class);
    if (!entry) {
        CommandPlaceholder placeholder(QStringLiteral("打印凭证"), kPrintSet2Class, this);
        KeyWindow::Run(placeholder);
        return;
    }
    PullHeader();
    // The shown voucher is the range.
    VoucherPrintRequest request;
    request.dbName = PzSrDbFile();
    request.ztName = cmbZT->currentText();
    request.dwmc = dwmc_;
    request.year = edtY->text();
    request.month = edtM->text();
    request.pzh1 = edtPzh->text();
    request.pzh2 = edtPzh->text();
    if (!printDialog_) {
        printDialog_ = entry->create(request);
        if (!printDialog_) {
            return;
        }
        printDialog_->setParent(this, printDialog_->windowFlags());  // owned by this window
        if (entry->prepare) {
            entry->prepare(*printDialog_);
        }
    } else if (auto* kept = dynamic_cast<VoucherPrintDialog*>(printDialog_.get())) {
        kept->TakeRequest(request);
    }
    KeyWindow::Run(*printDialog_);
    const std::any result = entry->result ? entry->result(*printDialog_) : std::any();
    const auto* done = std::any_cast<VoucherPrintResult>(&result);
    if (done && done->result == kPrintSet2Print) {
        if (done->printPages) {
            done->printPages();
        }
        if (done->closeQueries) {
            done->closeQueries();
        }
    }
}

void TfrmPzSr::OpenXlsImport() {
    const CommandWindowEntry* entry = FindCommandWindow(kPzSrFrmXlsClass);
    if (!entry) {
        CommandPlaceholder placeholder(OtherMenuCaptions().at(6), kPzSrFrmXlsClass, this);
        KeyWindow::Run(placeholder);
        return;
    }
    PzXlsRequest request;
    request.ztName = cmbZT->currentText().trimmed();
    request.ymText = SetStateLineText(doc_.SetInfo());
    request.dbFile = PzSrDbFile();
    request.kjgs = kjgs_;
    request.beginYear = doc_.SetInfo().beginYear;
    request.beginMonth = doc_.SetInfo().beginMonth;
    if (!xlsDialog_) {
        xlsDialog_ = entry->create(request);
        if (!xlsDialog_) {
            return;
        }
        xlsDialog_->setParent(this, xlsDialog_->windowFlags());  // owned by this window
        if (entry->prepare) {
            entry->prepare(*xlsDialog_);
        }
    } else if (auto* kept = dynamic_cast<PzXlsDialog*>(xlsDialog_.get())) {
        kept->TakeRequest(request);
    }
    KeyWindow::Run(*xlsDialog_);
    const std::any result = entry->result ? entry->result(*xlsDialog_) : std::any();
    const auto* done = std::any_cast<PzXlsResult>(&result);
    if (!done || !done->imported) {
        return;
    }
    const PzXlsResult imported = *done;
    xlsDialog_.reset();
    QString error;
    if (!doc_.ReloadLookups(&error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
    }
    if (doc_.Mode() == VoucherMode::Browse) {
        (void)doc_.LoadVoucher(imported.year.trimmed(), imported.month2.trimmed(),
                               QStringLiteral("1"));
    }
    ShowDocument();
}

std::any TfrmPzSr::ToolRequest(int position) const {
    switch (position) {
        case 2:
        case 3: {
            PzModelRequest request;
            request.dbName = PzSrDbFile();
            request.mode = position == 2 ? 0 : 1;
            request.proposedName = doc_.Cell(kColZy, 1);
            request.shownRows = doc_.StoredRows();
            return request;
        }
        case 8:
        case 9:
        case 10: {
            CopyVouchersRequest request;
            request.mode = position - 7;
            request.dstDbName = PzSrDbFile();
            request.dstZtName = cmbZT->currentText().trimmed();
            request.dstKjgs = kjgs_;
            request.dstBeginYear = doc_.SetInfo().beginYear;
            request.dstBeginMonth = doc_.SetInfo().beginMonth;
            return request;
        }
        case 12:
            return SortPzhRequest{PzSrDbFile(), cmbZT->currentText().trimmed(),
                                  SetStateLineText(doc_.SetInfo()), edtY->text(), edtM->text()};
        case 14:
        case 15: {
            GeneratedVoucherRequest request;
            request.dbFile = PzSrDbFile();
            request.ztName = cmbZT->currentText();
            request.year = edtY->text();
            request.month = edtM->text();
            return request;
        }
        default:
            return {};
    }
}

bool TfrmPzSr::TakeToolDialogResult(const std::any& result) {
    if (const auto* model = std::any_cast<PzModelResult>(&result); model && model->loaded) {
        LoadTemplateLines(doc_, model->lines);
        ShowDocument();
        return true;
    }
    if (const auto* copy = std::any_cast<CopyVouchersResult>(&result)) {
        if (copy->done) {
            doc_.ReloadLookups();
        }
        // Entry moves to the copy's target, however the dialog was closed.
        bool yearOk = false, monthOk = false, pzhOk = false;
        copy->toYear.trimmed().toInt(&yearOk);
        copy->toMonth.trimmed().toInt(&monthOk);
        copy->firstPzh.trimmed().toInt(&pzhOk);
        if (yearOk && monthOk && pzhOk && doc_.Mode() == VoucherMode::Browse) {
            doc_.LoadVoucher(copy->toYear.trimmed(), copy->toMonth.trimmed(),
                             copy->firstPzh.trimmed());
            ShowDocument();
            return true;
        }
    }
    if (const auto* generated = std::any_cast<GeneratedVoucherResult>(&result);
        generated && !generated->lines.empty()) {
        PutGeneratedLines(doc_, generated->lines);  // shown with the document below
    }
    return false;
}

void TfrmPzSr::SaveLineSummary() {
    const int row = StringGrid1->Row();
    const int col = StringGrid1->Col();
    if (!SetOpen() || row < 1 || col < 1 || row > doc_.LineCount()) {
        return;
    }
    (void)SaveSummaryToLibrary(doc_.Cell(kColZy, row));
}

void TfrmPzSr::DeleteSomeVouchers() {
    DeleteRangeResult range;
    {
        TfrmPzSr_DelSome dialog({cmbZT->currentText().trimmed(), SetStateLineText(doc_.SetInfo()),
                                 edtY->text(), edtM->text()},
                                this);
        KeyWindow::Run(dialog);
        range = dialog.TakeResult();
    }
    if (!range.confirmed) {
        return;
    }
    bool refused = false;
    if (!DeleteVoucherRangeWithRights(PzSrDbFile(), HeaderInt(range.year), HeaderInt(range.month),
                                      HeaderInt(range.fromPzh), HeaderInt(range.toPzh), &refused)) {
        return;  // told: the rights, or the failure
    }
    ShowInformation(QStringLiteral("开始删除！"));
    OpenAndShow(true);
    StringGrid1->setFocus();
    ShowInformation(QStringLiteral("删除完成！"));
}
