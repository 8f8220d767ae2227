/*
 * Holds the two replaceable hooks through which voucher entry reaches its line dialog and its
 * balance pop-up, each in a function-local static built at first use. The setters swap a hook and
 * hand back the old one, so a caller can put it back later. Registration fills both with the
 * functions below, which turn a grid line into dialog parameters, run the dialog modally and, for
 * the line dialog, write the outcome back into the document.
 */
#include "vouchers/entry/LineDialogLinks.h"

#include <memory>
#include <utility>

#include <QPointer>

#include "core/base/KeyWindowUi.h"

#include "vouchers/document/VoucherDocument.h"
#include "vouchers/entry/MyDspYE.h"
#include "vouchers/entry/MyPzSr2.h"
#include "vouchers/entry/PzSr2Core.h"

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

void OpenLineDialog(const PzSrLineContext& context, VoucherDocument& doc, int col, int row,
                    PzSr2LastPrices& last) {
    PzSr2Request request;
    request.params = PzSr2ParamsFromLine(doc, col, row, context.year, context.month);
    request.pzh = context.pzh;
    request.gridRow = row;
    request.last = last;
    // On the heap under the owner, so the owner may delete it while the modal loop runs; the
    // QPointer then turns null, where a plain pointer would dangle.
    QPointer<TfrmPzSr2> dialog = new TfrmPzSr2(request, context.owner);
    KeyWindow::Run(*dialog);
    if (!dialog) {
        return;  // gone with its owner
    }
    const PzSr2Result result = dialog->TakeResult();
    delete dialog.data();
    last = result.last;
    PzSr2ApplyToLine(doc, col, row, result.params);
}

void ShowBalancePopup(const PzSrLineContext& context, const VoucherDocument& doc, int row) {
    const VoucherLine& line = doc.Line(row);
    DspYEParams params;
    params.DbName = doc.SetInfo().dbFile;
    params.Year = context.year;
    params.Month = context.month;
    params.Kjmc = line[kColKmName];
    params.Fzmc = line[kColFzName];
    params.Kjdm = line[kColKjdm];
    params.Kjsx = line[kColKjSx];
    params.Fzdm1 = line[kColFzdm1];
    params.Fzsx = line[kColFzSx];
    TfrmDspYE popup(params);
    KeyWindow::Run(popup);
}

void RegisterLineDialogLinks() {
    // Shared by the copies std::function makes of the lambda, so they all work on one set of last
    // prices.
    auto last = std::make_shared<PzSr2LastPrices>();
    SetPzSrLineDialogLink(
        {.open = [last](const PzSrLineContext& context, VoucherDocument& doc, int col, int row) {
            OpenLineDialog(context, doc, col, row, *last);
        }});
    SetPzSrBalanceLink({.show = ShowBalancePopup});
}
