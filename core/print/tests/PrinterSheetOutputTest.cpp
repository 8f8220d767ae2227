#include "core/print/PrinterSheetOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "core/print/PrintSheet.h"
#include "tests/support/NoRoomLeft.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"

// A print file the system cuts short (here by a file size limit, as a full disk cuts it): the run
// stops saying why, never as Qt's "Unknown error" or with no reason, and no file is left.
class PrinterSheetOutputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPrintFileCutShortSaysWhyAndLeavesNothing() {
        PrintSheet sheet;
        for (int row = 0; row < 60; ++row) {
            sheet.AddText(
                100, 100 + row * 150, 9,
                QStringLiteral("第%1行 提取现金支付差旅费 1,234,567.%2").arg(row).arg(row));
            sheet.AddLine(100, 180 + row * 150, 5000, 180 + row * 150, 2);
        }
        // one sheet: the file fails as the run finishes; many: while the sheets are sent
        for (const int sheets : {1, 40}) {
            const TestSupport::ScratchDir dir;
            const QString file = dir.Path(QStringLiteral("凭证.pdf"));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            MessageRecorder recorder;
            bool printed = true;
            int sent = 0;
            {
                PrinterSheetOutput output(printer, QStringLiteral("凭证"));
                const TestSupport::FileSizeLimit limit(8 << 10);
                QVERIFY(limit.Ok());
                while (sent < sheets && printed) {
                    printed = output.SendSheet(sheet);
                    sent += printed ? 1 : 0;
                }
                printed = printed && output.Finish();
            }
            const QByteArray label = QByteArray::number(sheets) + " sheets";
            QVERIFY2(!printed, label.constData());
            QVERIFY2(sheets == 1 || sent < sheets, label.constData());  // stopped early
            QCOMPARE(recorder.Messages().size(), size_t{1});
            QCOMPARE(recorder.LastText(),
                     QStringLiteral("无法写入打印文件<") + file + QStringLiteral(">（") +
                         TestSupport::FileTooLargeText() + QStringLiteral("），打印已停止！"));
            QCOMPARE(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }
};

TAVRIX_QTEST(PrinterSheetOutputTest)
#include "PrinterSheetOutputTest.moc"
