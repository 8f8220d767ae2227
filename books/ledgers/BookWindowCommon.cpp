#include "books/ledgers/BookWindowCommon.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>

#include "books/toolkit/BookGridWidget.h"
#include "books/toolkit/BookPeriodUi.h"
#include "books/voucherdisplay/MyDspPz.h"

namespace {

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

constexpr int kSidewaysExtra = 200;

// Every entry as wide as the list plus the sideways extent.
class SidewaysEntries final : public QStyledItemDelegate {
public:
    SidewaysEntries(QListWidget* list, int height)
        : QStyledItemDelegate(list), list_(list), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {list_->width() + kSidewaysExtra, height_};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_ && event->type() == QEvent::Resize) {
            list_->doItemsLayout();  // the entries follow the list's new width
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
    int height_;
};

}  // namespace

QFont BookFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Serif CJK SC"));
    font.setPixelSize(pixelSize);
    return font;
}

QFont BookTitleFont(int pixelSize) {
    QFont font(QStringLiteral("AR PL UKai CN"));
    font.setPixelSize(pixelSize);
    return font;
}

void SetLedgerColumnRoles(BookGridWidget* grid) {
    grid->SetColRole(6, BookColumnRole::Text);
    for (int c = 7; c <= 9; ++c) {
        grid->SetColRole(c, BookColumnRole::Amount);
    }
    for (int c = 10; c <= 15; ++c) {
        grid->SetColRole(c, BookColumnRole::Figure, 4);
    }
}

void ScrollListSideways(QListWidget* list, int itemHeight) {
    auto* entries = new SidewaysEntries(list, itemHeight);
    list->setItemDelegate(entries);
    list->installEventFilter(entries);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void GreyBookPanel(QWidget* panel) {
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(211, 211, 211));
    panel->setPalette(pal);
}

QFrame* MakeBookStatusPanel(QWidget* window, QLabel*& lblLoading, QLabel*& lblNOData,
                            QLabel** lblFzkmNum) {
    auto* Panel4 = Named(new QFrame(window), "Panel4");
    Panel4->setFrameShape(QFrame::StyledPanel);
    GreyBookPanel(Panel4);
    if (lblFzkmNum != nullptr) {
        *lblFzkmNum = Named(new QLabel(Panel4), "lblFzkmNum");
    }
    lblLoading =
        Named(new QLabel(QStringLiteral("正在导入数据，请稍候......"), Panel4), "lblLoading");
    lblNOData = Named(
        new QLabel(
            QStringLiteral("没有显示数据！注意：输入正确的年、月后，还须再点击[ 不能勾选 ]科目！"),
            Panel4),
        "lblNOData");
    lblNOData->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(6, 2, 6, 2);
    if (lblFzkmNum != nullptr) {
        p4->addWidget(*lblFzkmNum);
        p4->addSpacing(12);
    }
    p4->addWidget(lblLoading);
    p4->addWidget(lblNOData);
    p4->addStretch();
    return Panel4;
}

void MakeBookPeriodWidgets(QWidget* panel, QComboBox*& cmbZT, QLabel*& lblBeginYM,
                           QLineEdit*& edtY1, QLineEdit*& edtM1, QLineEdit*& edtM2,
                           BookUpDown*& UpDownY1, BookUpDown*& UpDownM1, BookUpDown*& UpDownM2) {
    cmbZT = Named(new QComboBox(panel), "cmbZT");
    cmbZT->setMinimumWidth(180);
    lblBeginYM = Named(new QLabel(panel), "lblBeginYM");
    edtY1 = Named(new QLineEdit(panel), "edtY1");
    edtM1 = Named(new QLineEdit(panel), "edtM1");
    edtM2 = Named(new QLineEdit(panel), "edtM2");
    edtY1->setFixedWidth(44);
    edtM1->setFixedWidth(26);
    edtM2->setFixedWidth(26);
    UpDownY1 = Named(new BookUpDown(edtY1, 1972, 3000, panel), "UpDownY1");
    UpDownM1 = Named(new BookUpDown(edtM1, 1, 12, panel), "UpDownM1");
    UpDownM2 = Named(new BookUpDown(edtM2, 1, 12, panel), "UpDownM2");
}

void LeaveBookPeriodField(int field, const BookPeriodInputs& inputs, QLabel* noData,
                          const std::function<void()>& clearGrid) {
    switch (field) {
        case BookPeriodUi::Year:
            if (inputs.year->text() != inputs.lastYear) {
                clearGrid();
                inputs.lastYear = inputs.year->text();
                noData->show();
            }
            break;
        case BookPeriodUi::Month1:
            if (inputs.month1->text() != inputs.lastMonth1) {
                clearGrid();
                inputs.lastMonth1 = inputs.month1->text();
            }
            break;
        case BookPeriodUi::Month2:
            if (inputs.month2->text() != inputs.lastMonth2) {
                clearGrid();
                inputs.lastMonth2 = inputs.month2->text();
            }
            break;
        default:
            break;
    }
}

void ConnectBookPeriodArrows(QWidget* window, BookPeriodUi* period, BookUpDown* upDownY1,
                             BookUpDown* upDownM1, BookUpDown* upDownM2,
                             const BookPeriodInputs& inputs, QLabel* noData,
                             const std::function<void()>& clearGrid) {
    QObject::connect(upDownY1, &BookUpDown::Changing, window, [inputs, noData, clearGrid] {
        clearGrid();
        inputs.lastYear = inputs.year->text();
        noData->show();
    });
    QObject::connect(upDownY1, &BookUpDown::MouseUp, window, [period] {
        if (period->Check(BookPeriodUi::Year)) {
            period->left(BookPeriodUi::Year);
        }
    });
    for (BookUpDown* m : {upDownM1, upDownM2}) {
        const auto field = m == upDownM1 ? BookPeriodUi::Month1 : BookPeriodUi::Month2;
        QObject::connect(m, &BookUpDown::MouseUp, window, [period, field] {
            if (period->Check(field)) {
                period->left(field);
            }
        });
    }
}

void ShowVoucherOfGridRow(QWidget* parent, const BookGridWidget& grid, const QString& dbFile,
                          const QString& ztName) {
    const int row = grid.Row();
    const QString year = grid.Cells(1, row).trimmed();
    const QString month = grid.Cells(2, row).trimmed();
    const QString pzh = grid.Cells(4, row).trimmed();
    if (dbFile.isEmpty() || year.isEmpty() || month.isEmpty() || pzh.isEmpty()) {
        return;
    }
    ShowVoucher(parent, DspPzRequest{dbFile, year, month, pzh, ztName});
}
