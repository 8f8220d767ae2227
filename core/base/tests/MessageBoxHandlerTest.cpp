#include "core/base/MessageBoxHandler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "core/base/KeyWindowUi.h"
#include "core/base/MyPubStatus.h"
#include "tests/support/QtTestRegistry.h"

// Shows real boxes on the offscreen platform and answers them as an operator would.
class MessageBoxHandlerTest : public QObject {
    Q_OBJECT

private:
    // Runs `act` on the next message box that opens and records its caption and text.
    void WhenBoxOpens(std::function<void(QMessageBox*)> act) {
        QTimer::singleShot(0, this, [this, act] {
            for (QWidget* w : KeyWindow::Windows()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    caption_ = box->windowTitle();
                    text_ = box->text();
                    act(box);
                    return;
                }
            }
            WhenBoxOpens(act);  // not shown yet
        });
    }
    static void Click(QMessageBox* box, const QString& caption) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        QFAIL("button not found");
    }

    QString caption_;
    QString text_;

private Q_SLOTS:
    void showsTitleAndLineBreaks() {
        MessageBoxHandler handler;
        WhenBoxOpens([](QMessageBox* box) { Click(box, QStringLiteral("确定")); });
        Message m;
        m.text = QStringLiteral("第一行\r\r第三行\n第四行");
        QCOMPARE(handler.Show(m), MsgAnswer::Ok);
        QCOMPARE(caption_, AppTitle);
        QCOMPARE(text_, QStringLiteral("第一行\n\n第三行\n第四行"));

        // A message that names its caption (the setup program's "信息", "询问") is shown with it.
        WhenBoxOpens([](QMessageBox* box) { Click(box, QStringLiteral("确定")); });
        m.caption = QStringLiteral("信息");
        QCOMPARE(handler.Show(m), MsgAnswer::Ok);
        QCOMPARE(caption_, QStringLiteral("信息"));
    }

    // A box of a short text is as wide as its title needs in the title bar, whose icon and
    // buttons take room besides it.
    void theTitleFitsAlsoOverAShortText_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("program title, short text")
            << QString() << QStringLiteral("请先选择一个账套！");
        QTest::newRow("one character") << QString() << QStringLiteral("好");
        QTest::newRow("own caption") << QStringLiteral("信息") << QStringLiteral("好");
        QTest::newRow("long text") << QString() << QString(60, u'账');
    }
    void theTitleFitsAlsoOverAShortText() {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        MessageBoxHandler handler;
        int width = 0;
        int titleWidth = 0;
        WhenBoxOpens([&](QMessageBox* box) {
            QFont bold = box->font();
            bold.setBold(true);
            width = box->width();
            titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            Click(box, QStringLiteral("确定"));
        });
        Message m;
        m.caption = caption;
        m.text = text;
        QCOMPARE(handler.Show(m), MsgAnswer::Ok);
        QVERIFY2(width >= titleWidth + kTitleBarRoom,
                 qPrintable(
                     QStringLiteral("%1 < %2 + %3").arg(width).arg(titleWidth).arg(kTitleBarRoom)));
    }

    void answersWithTheClickedButton() {
        MessageBoxHandler handler;
        WhenBoxOpens([](QMessageBox* box) { Click(box, QStringLiteral("否(&N)")); });
        Message m;
        m.kind = MsgKind::Question;
        m.text = QStringLiteral("删除吗？");
        m.buttons = MsgButtons::YesNo;
        QCOMPARE(handler.Show(m), MsgAnswer::No);
    }

    void escapeCancelsOrSaysNo() {
        MessageBoxHandler handler;
        const struct {
            MsgButtons buttons;
            MsgAnswer expected;
        } cases[] = {{MsgButtons::YesNo, MsgAnswer::No},
                     {MsgButtons::YesNoCancel, MsgAnswer::Cancel},
                     {MsgButtons::OkCancel, MsgAnswer::Cancel},
                     {MsgButtons::Ok, MsgAnswer::Ok}};
        for (const auto& c : cases) {
            WhenBoxOpens([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
            Message m;
            m.kind = MsgKind::Question;
            m.text = QStringLiteral("?");
            m.buttons = c.buttons;
            m.defaultAnswer = MsgAnswer::Yes;
            QCOMPARE(handler.Show(m), c.expected);
        }
    }
};

TAVRIX_QTEST(MessageBoxHandlerTest)
#include "MessageBoxHandlerTest.moc"
