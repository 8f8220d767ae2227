/*
 * Builds the widgets that the analysis windows have in common and hands them back for the window
 * to arrange. A window first sets its name, title and font, then has the set chooser and period
 * inputs made in one call, and later turns the chosen text into a set's data. No state is kept
 * here: what a window needs afterwards is in the returned struct of plain pointers.
 */
#include "analysis/shared/AnalysisWindowParts.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "books/toolkit/BookPeriodUi.h"
#include "core/db/DbQuery.h"

namespace AnalysisParts {

QFrame* FlatPanel(QWidget* parent, const char* name) {
    auto* frame = Named(new QFrame(parent), QLatin1String(name));
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

void SetUpWindow(QDialog* window, const char* name, const QString& title, int pixelSize) {
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(title);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    window->setFont(font);
}

std::optional<BookSetInfo> ChosenSet(const std::unique_ptr<DbQuery>& sets, bool chosen,
                                     const QString& chosenText) {
    // The pointer is tested before IsOpen() is called on it, so a window whose list was never
    // opened gets an empty result.
    if (!chosen || !sets || !sets->IsOpen()) {
        return std::nullopt;
    }
    return FindBookSet(*sets, chosenText);
}

SetPeriodInputs BuildSetPeriod(QWidget* parent, QObject* owner, const SetPeriodNames& names) {
    SetPeriodInputs in;
    in.cmbZT = Named(new QComboBox(parent), QStringLiteral("cmbZT"));
    in.cmbZT->setMinimumWidth(names.comboWidth);
    in.monthsLabel = Named(new QLabel(parent), QLatin1String(names.monthsLabel));
    in.monthsLabel->setStyleSheet(QStringLiteral("color: #0000c0;"));
    in.edtY = Named(new QLineEdit(parent), QStringLiteral("edtY"));
    in.edtY->setFixedWidth(names.yearWidth);
    in.upDownY = Named(new BookUpDown(in.edtY, 1972, 3000, parent), QStringLiteral("UpDownY"));
    in.upDownY->SetPosition(QDate::currentDate().year());
    in.edtM1 = Named(new QLineEdit(parent), QLatin1String(names.month1));
    in.edtM1->setFixedWidth(names.monthWidth);
    in.upDownM1 = Named(new BookUpDown(in.edtM1, 1, 12, parent), QLatin1String(names.upDownMonth1));
    in.upDownM1->SetPosition(1);
    // The name of the second month alone decides between range and single month. Without it edtM2
    // and upDownM2 stay null, so callers must test them before use.
    if (names.month2 != nullptr) {
        in.edtM2 = Named(new QLineEdit(parent), QLatin1String(names.month2));
        in.edtM2->setFixedWidth(names.monthWidth);
        in.upDownM2 =
            Named(new BookUpDown(in.edtM2, 1, 12, parent), QLatin1String(names.upDownMonth2));
        in.upDownM2->SetPosition(QDate::currentDate().month());
        in.period = new BookPeriodUi(in.edtY, in.edtM1, in.edtM2, owner);
    } else {
        in.period = new BookPeriodUi(in.edtY, in.edtM1, QStringLiteral("月"), owner);
    }

    // Both rows are made without a parent, so the window has to add them to a layout of its own,
    // which then takes ownership.
    in.setRow = new QHBoxLayout;
    in.setRow->addWidget(in.cmbZT);
    in.setRow->addWidget(in.monthsLabel);
    in.setRow->addStretch();
    in.periodRow = new QHBoxLayout;
    in.periodRow->addWidget(in.edtY);
    in.periodRow->addWidget(in.upDownY);
    in.periodRow->addWidget(new QLabel(QStringLiteral("年"), parent));
    in.periodRow->addWidget(in.edtM1);
    in.periodRow->addWidget(in.upDownM1);
    // A range reads as 2024 年 1 月至 3 月, a single month as 2024 年 3 月; the closing 月 serves both.
    if (in.edtM2 != nullptr) {
        in.periodRow->addWidget(new QLabel(QStringLiteral("月至"), parent));
        in.periodRow->addWidget(in.edtM2);
        in.periodRow->addWidget(in.upDownM2);
    }
    in.periodRow->addWidget(new QLabel(QStringLiteral("月"), parent));
    in.periodRow->addStretch();
    return in;
}

}  // namespace AnalysisParts
