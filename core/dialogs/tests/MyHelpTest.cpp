// The help window: reused and hidden on close, the text area always filling the window, every
// text starting with one empty line, and the tables of the texts lining up in its font.

#include "core/dialogs/MyHelp.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "core/dialogs/HelpTopics.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"

namespace {

QStringList Shown(TfrmHelp* help) {
    return help->Memo1->toPlainText().split(u'\n');
}

}  // namespace

class MyHelpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { FreeHelp(); }

    // Topic 0 has no title of its own: the window shows its caption 帮助 (an empty title
    // bar would show the program's file name).
    void topicZeroHasNoTitleAndThirtyEightLines() {
        TfrmHelp* help = PrepareHelp(0);
        help->show();
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助"));
        const QStringList lines = Shown(help);
        QCOMPARE(lines.size(), 38);
        QCOMPARE(lines.at(0), QString());
        QCOMPARE(lines.at(1), QStringLiteral("以下是关于【部分复制】账套的说明"));
        QVERIFY(help->Memo1->isReadOnly());
        QCOMPARE(help->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        TestSupport::SaveScreenshot(help, QStringLiteral("help-topic-0"));
    }

    // Every topic's window shows a Chinese title: its own, or the caption 帮助 (201, 典型的设置
    // 例子, has none of its own); never an empty one, which the desktop fills with the
    // program's file name.
    void everyTopicShowsAChineseTitle() {
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (int topic : {0, 2, 3, 5, 8, 9, 47, 52, 201, 203, 411, 505}) {
            TfrmHelp* help = PrepareHelp(topic);
            help->show();
            const QString title = help->windowTitle();
            QVERIFY2(!title.trimmed().isEmpty() && !title.contains(latin),
                     qPrintable(QStringLiteral("topic %1: \"%2\"").arg(topic).arg(title)));
            if (HelpTopicText(topic).title.isEmpty()) {
                QCOMPARE(title, QStringLiteral("帮助"));
            }
            help->close();
        }
    }

    void anotherTopicReplacesTheText() {
        TfrmHelp* help = PrepareHelp(5);
        help->show();
        QCOMPARE(help->windowTitle(), QStringLiteral("关于【凭证输入】的说明"));
        QCOMPARE(Shown(help), HelpShownLines(5));
        help->close();
        QVERIFY(!help->isVisible());
        QCOMPARE(KeptHelp(), help);  // closing only hides it

        QCOMPARE(PrepareHelp(0), help);  // reused
        help->show();
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助"));
        QCOMPARE(Shown(help), HelpShownLines(0));
        QCOMPARE(help->Topic(), 0);
    }

    void unknownTopicShowsOneEmptyLine() {
        TfrmHelp* help = PrepareHelp(3);
        help->show();
        help->close();
        PrepareHelp(77)->show();
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助"));
        QCOMPARE(help->Memo1->toPlainText(), QString());
        QCOMPARE(help->Memo1->document()->blockCount(), 1);
    }

    void memoFillsTheWindow() {
        TfrmHelp* help = PrepareHelp(2);
        help->show();
        QCOMPARE(help->size(), QSize(753, 670));
        QCOMPARE(help->Memo1->geometry(), help->rect());
        for (const QSize size : {QSize(400, 300), QSize(1000, 800), QSize(753, 670)}) {
            help->resize(size);
            QCOMPARE(help->Memo1->geometry(), help->rect());
        }
    }

    void freedWindowIsCreatedAgain() {
        QPointer<TfrmHelp> first = PrepareHelp(9);
        FreeHelp();  // the detail ledger closes
        QVERIFY(first.isNull());
        TfrmHelp* second = PrepareHelp(9);
        second->show();
        QCOMPARE(second->windowTitle(), QStringLiteral("关于明细账操作、打印等方法的说明"));
    }

    // In the window's own font every line of a table is equally wide in pixels.
    void tablesLineUpInTheWindowFont() {
        TfrmHelp* help = PrepareHelp(0);
        const QFontMetrics metrics(help->Memo1->font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("账")),
                 2 * metrics.horizontalAdvance(QStringLiteral("a")));
        for (const int topic : HelpTopicNumbers()) {
            int width = -1;
            for (const QString& line : HelpTopicText(topic).lines) {
                const QString trimmed = line.trimmed();
                if (!trimmed.startsWith(u'+') && !trimmed.startsWith(u'|')) {
                    width = -1;
                    continue;
                }
                const int advance = metrics.horizontalAdvance(line);
                if (width < 0) {
                    width = advance;
                }
                QVERIFY2(advance == width,
                         qPrintable(QStringLiteral("topic %1: ").arg(topic) + line));
            }
        }
    }
};

TAVRIX_QTEST(MyHelpTest)
#include "MyHelpTest.moc"
