#include "vouchers/entry/LineDialogLinks.h"

#include <utility>

#include "vouchers/entry/MyDspYE.h"
#include "vouchers/entry/MyPzSr2.h"
#include "vouchers/entry/PzSr2Core.h"
#include "vouchers/document/VoucherDocument.h"

namespace {

PzSrLineDialogLink& LineLink() {
    static PzSrLineDialogLink link;
    return link;
}

PzSrBalanceLink& BalanceLink() {
    static PzSrBalanceLink link;
    return link;
}

}  // namespace

PzSrLineDialogLink SetPzSrLineDialogLink(PzSrLineDialogLink link) {
    return std::exchange(LineLink(), std::move(link));
}

PzSrBalanceLink SetPzSrBalanceLink(PzSrBalanceLink link) {
    return std::exchange(BalanceLink(), std::move(link));
}

const PzSrLineDialogLink& CurrentPzSrLineDialogLink() {
    return LineLink();
}

const PzSrBalanceLink& CurrentPzSrBalanceLink() {
    return BalanceLink();
}

void OpenLineDialog(const PzSrLineContext& context, VoucherDocument& doc, int col, int row) {
    PzSr2 = PzSr2ParamsFromLine(doc, col, row, context.year, context.month);
    PzSr2Pzh = context.pzh;
    PzSr2GridRow = row;
    if (!frmPzSr2) {
        frmPzSr2 = new TfrmPzSr2(context.owner);
    }
    frmPzSr2->exec();
    PzSr2ApplyToLine(doc, col, row, PzSr2);
}

void FreeLineDialog() {
    delete frmPzSr2.data();
    frmPzSr2 = nullptr;
}

void ShowBalancePopup(const PzSrLineContext& context, const VoucherDocument& doc, int row) {
    const VoucherLine& line = doc.Line(row);
    DspYE.DbName = doc.SetInfo().dbFile;
    DspYE.Year = context.year;
    DspYE.Month = context.month;
    DspYE.Kjmc = line[kColKmName];
    DspYE.Fzmc = line[kColFzName];
    DspYE.Kjdm = line[kColKjdm];
    DspYE.Kjsx = line[kColKjSx];
    DspYE.Fzdm1 = line[kColFzdm1];
    DspYE.Fzsx = line[kColFzSx];
    if (!frmDspYE) {
        frmDspYE = new TfrmDspYE(nullptr);
    }
    frmDspYE->exec();
}

void FreeBalancePopup() {
    delete frmDspYE.data();
    frmDspYE = nullptr;
}

void RegisterLineDialogLinks() {
    SetPzSrLineDialogLink({.open = OpenLineDialog, .free = FreeLineDialog});
    SetPzSrBalanceLink({.show = ShowBalancePopup, .free = FreeBalancePopup});
}
