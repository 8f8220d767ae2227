// The environment check window with fake layers: the introduction, the progress bar and the
// findings of each run.

#include "core/dialogs/MyQtChk.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/dialogs/tests/FakeQtChkLayers.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"

class MyQtChkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsShowTheirFindings() {
        auto owned = std::make_unique<FakeQtChkLayers>();
        FakeQtChkLayers* layers = owned.get();
        TfrmQtChk window(std::move(owned));
        window.show();
        auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        auto* start = window.findChild<QPushButton*>(QStringLiteral("btnStart"));
        QCOMPARE(window.size(), QSize(913, 569));
        QCOMPARE(memo->toPlainText(), QtChkIntroduction().join(u'\n'));
        QVERIFY(bar->isHidden());
        TestSupport::SaveScreenshot(&window, QStringLiteral("environment-check-start"));

        layers->printers.clear();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->maximum(), 8);
        QCOMPARE(bar->value(), 8);
        QStringList lines = memo->toPlainText().split(u'\n');
        QCOMPARE(lines.back(), kQtChkVerdict);
        QVERIFY(lines.contains(QStringLiteral("●你的机器没有安装打印机。")));
        QVERIFY(!lines.contains(QtChkIntroduction().at(1)));
        TestSupport::SaveScreenshot(&window, QStringLiteral("environment-check-result"));

        // A second run clears the first one's findings; a failure leaves the verdict out.
        layers->printers = QStringList{QStringLiteral("Office")};
        layers->workbookError = QStringLiteral("无法创建文件");
        layers->databaseFaults = {QStringLiteral("●系统数据库 cwSys.mdb 缺少数据表：urGL")};
        QTest::mouseClick(start, Qt::LeftButton);
        lines = memo->toPlainText().split(u'\n');
        QVERIFY(!lines.contains(kQtChkVerdict));
        QVERIFY(!lines.contains(QStringLiteral("●你的机器没有安装打印机。")));
        QVERIFY(lines.contains(QStringLiteral("　无法创建文件")));
        QCOMPARE(bar->value(), 8);
        TestSupport::SaveScreenshot(&window, QStringLiteral("environment-check-failure"));

        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnClose")),
                          Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
};

TAVRIX_QTEST(MyQtChkTest)
#include "MyQtChkTest.moc"
