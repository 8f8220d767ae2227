// Qt's print dialog as the print settings windows run it, on the offscreen platform: a panel of the
// window the operator works in, and the file it prints into browsed for in the program's file
// dialog, a panel too, whose choice the print dialog then holds.

#include "core/print/PrintDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WindowWaits.h"

class PrintDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 打印机属性 opened by a click, its browse button clicked: the file dialog is the program's,
    // a panel of the same window; the name typed and Enter give the print dialog its file.
    void theFileToPrintIntoIsChosenInTheProgramsFileDialog() {
        const QString folder = dir_.MakeDir(QStringLiteral("打印"));
        QPrinter printer;
        printer.setOutputFileName(folder + QStringLiteral("ledger.pdf"));
        QDialog working;
        working.setObjectName(QStringLiteral("frmWorking"));
        auto* open = new QPushButton(QStringLiteral("打印机属性"), &working);
        (new QVBoxLayout(&working))->addWidget(open);
        QString held;
        int result = -1;
        connect(open, &QPushButton::clicked, [&] {
            QPrintDialog dialog(&printer, &working);
            dialog.setWindowTitle(QStringLiteral("打印机属性"));
            result = RunPrintDialog(dialog);
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
            held = name != nullptr ? name->text() : QStringLiteral("no file field");
        });
        working.show();
        working.activateWindow();
        QVERIFY(TestSupport::WaitActive(&working));

        // Qt's own file dialog has the same title, so that one shown instead is told at once.
        const QString browse = QCoreApplication::translate("QPrintDialog", "Print To File ...");
        const QString print = QStringLiteral("打印机属性");
        const QStringList shown = TestSupport::OpenInTurn(
            working, [open] { QTest::mouseClick(open, Qt::LeftButton); },
            {{print, Qt::Key_Escape, Qt::NoModifier, {}, QStringLiteral("fileBrowser")},
             {browse, Qt::Key_A, Qt::ControlModifier},
             {browse, Qt::Key_Return, Qt::NoModifier, QStringLiteral("journal.pdf")},
             {print, Qt::Key_Escape}});
        QCOMPARE(shown,
                 (QStringList{print + QStringLiteral(" 面板"), browse + QStringLiteral(" 面板"),
                              browse + QStringLiteral(" 面板"), print + QStringLiteral(" 面板")}));
        QCOMPARE(held, folder + QStringLiteral("journal.pdf"));
        QCOMPARE(result, int(QDialog::Rejected));
    }

private:
    TestSupport::ScratchDir dir_;
};

TAVRIX_QTEST(PrintDialogsTest)
#include "PrintDialogsTest.moc"
