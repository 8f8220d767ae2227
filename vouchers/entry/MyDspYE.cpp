/*
 * Builds a fixed-size window of labels with six figure rows and fills it whenever it is shown. The
 * constructor creates the labels and also files the figure labels in two arrays by row, so filling
 * goes by index while the named pointers stay usable. Showing the window runs FormShow, which
 * writes the headings, reads the figures from the account database and formats them. The quantity
 * column starts out visible and is hidden when the parameters call for no quantities.
 */
#include "vouchers/entry/MyDspYE.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/text/Rounding.h"

namespace {

constexpr int kCaptionX = 16;
constexpr int kAmountX = 100;
constexpr int kQuantityX = 240;
constexpr int kFigureWidth = 130;
constexpr int kFirstRowY = 96;
constexpr int kRowStep = 26;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, 22);
    return label;
}

}  // namespace

TfrmDspYE::TfrmDspYE(const DspYEParams& params, QWidget* owner) : QDialog(owner), params_(params) {
    setObjectName(QStringLiteral("frmDspYE"));
    setWindowTitle(QStringLiteral("余额"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The height is 96 + 6 * 26 + 36 = 288: the rows end at 252 and the exit hint takes 260 to
    // 282. A seventh row would need this 6 changed along with kDspYERows.
    setFixedSize(390, kFirstRowY + 6 * kRowStep + 36);

    lblYM = MakeLabel(this, "lblYM", QString(), kCaptionX, 8, 360);
    lblKM = MakeLabel(this, "lblKM", QString(), kCaptionX, 32, 360);
    lblFZ = MakeLabel(this, "lblFZ", QString(), kCaptionX, 54, 360);
    lblJETitle =
        MakeLabel(this, "lblJETitle", QStringLiteral("金  额"), kAmountX, 72, kFigureWidth);
    lblSLTitle = MakeLabel(this, "lblSLTitle", QString(), kQuantityX, 72, kFigureWidth);
    for (QLabel* title : {lblJETitle, lblSLTitle}) {
        title->setAlignment(Qt::AlignCenter);
    }

    const char* captionNames[kDspYERows] = {"Label6", "Label7",  "Label8",
                                            "Label9", "Label10", "Label11"};
    const QString captions[kDspYERows] = {
        QStringLiteral("年初余额："), QStringLiteral("借方月计："), QStringLiteral("贷方月计："),
        QStringLiteral("借方累计："), QStringLiteral("贷方累计："), QStringLiteral("本月余额：")};
    const char* amountNames[kDspYERows] = {"lblNCJE",   "lblJFJEYJ", "lblDFJEYJ",
                                           "lblJFJELJ", "lblDFJELJ", "lblBYJEYE"};
    const char* quantityNames[kDspYERows] = {"lblNCSL",   "lblJFSLYJ", "lblDFSLYJ",
                                             "lblJFSLLJ", "lblDFSLLJ", "lblBYSLYE"};
    // Addresses of the members, in the same row order as the names and captions, let the loop set
    // each member and its array slot together. The order must also match figures.amounts and
    // figures.quantities, which FormShow copies by index.
    QLabel** captionVars[kDspYERows] = {&Label6, &Label7, &Label8, &Label9, &Label10, &Label11};
    QLabel** amountVars[kDspYERows] = {&lblNCJE,   &lblJFJEYJ, &lblDFJEYJ,
                                       &lblJFJELJ, &lblDFJELJ, &lblBYJEYE};
    QLabel** quantityVars[kDspYERows] = {&lblNCSL,   &lblJFSLYJ, &lblDFSLYJ,
                                         &lblJFSLLJ, &lblDFSLLJ, &lblBYSLYE};
    // Figures in a fixed-width face, right-aligned, so that "%12.2n" columns line up.
    QFont figureFont(QStringLiteral("Monospace"));
    figureFont.setStyleHint(QFont::TypeWriter);
    for (int i = 0; i < kDspYERows; ++i) {
        const int y = kFirstRowY + i * kRowStep;
        const auto at = static_cast<size_t>(i);
        *captionVars[i] = MakeLabel(this, captionNames[i], captions[i], kCaptionX, y, 84);
        amountLabels_[at] = *amountVars[i] =
            MakeLabel(this, amountNames[i], QString(), kAmountX, y, kFigureWidth);
        quantityLabels_[at] = *quantityVars[i] =
            MakeLabel(this, quantityNames[i], QString(), kQuantityX, y, kFigureWidth);
        for (QLabel* figure : {amountLabels_[at], quantityLabels_[at]}) {
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            figure->setFont(figureFont);
            figure->setFrameShape(QFrame::Panel);
            figure->setFrameShadow(QFrame::Sunken);
        }
    }
    Label24 = MakeLabel(this, "Label24", QStringLiteral("ESC 退出"), kCaptionX,
                        kFirstRowY + kDspYERows * kRowStep + 8, 120);
    Label24->setStyleSheet(QStringLiteral("color: #0000a0;"));

    if (const QScreen* screen = QApplication::primaryScreen()) {
        // rect() starts at the origin, so its center is half the window's size; subtracting it
        // puts the middle of the window on the middle of the available screen area.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmDspYE::ShowQuantityRows(bool visible) {
    lblSLTitle->setVisible(visible);
    for (QLabel* figure : quantityLabels_) {
        figure->setVisible(visible);
    }
}

void TfrmDspYE::showEvent(QShowEvent* event) {
    // Also runs for show events sent by the window system, such as a restore, so the figures are
    // read again then.
    FormShow();
    QDialog::showEvent(event);
}

// Starts from blank figures and a visible quantity column, so nothing of an earlier showing
// survives. When the read finds no rows the figures simply stay blank.
void TfrmDspYE::FormShow() {
    const DspYEParams& p = params_;
    for (int i = 0; i < kDspYERows; ++i) {
        amountLabels_[static_cast<size_t>(i)]->clear();
        quantityLabels_[static_cast<size_t>(i)]->clear();
    }
    ShowQuantityRows(true);
    lblFZ->setVisible(true);

    lblYM->setText(DspYEPeriodText(p));
    lblKM->setText(DspYEAccountText(p));
    lblFZ->setText(DspYEItemText(p));
    lblFZ->setVisible(DspYEHasItem(p));
    lblSLTitle->setText(DspYEQuantityTitle(p));

    DspYEFigures figures;
    QString error;
    // After a failed read the headings remain and the figures stay blank; the quantity column
    // still follows the parameters, as it would after a good read.
    if (!DspYEReadFigures(p, &figures, &error)) {
        ShowError(DbFailureText(QStringLiteral("无法读取账套数据！"), error));
        ShowQuantityRows(DspYEShowsQuantity(p));
        return;
    }
    if (figures.hasRows) {
        for (int i = 0; i < kDspYERows; ++i) {
            const auto at = static_cast<size_t>(i);
            amountLabels_[at]->setText(FormatAmount(figures.amounts[at]));
        }
    }
    if (!DspYEShowsQuantity(p)) {
        ShowQuantityRows(false);
        return;
    }
    if (figures.hasRows) {
        for (int i = 0; i < kDspYERows; ++i) {
            const auto at = static_cast<size_t>(i);
            quantityLabels_[at]->setText(FormatAmount(figures.quantities[at]));
        }
    }
}

void TfrmDspYE::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
