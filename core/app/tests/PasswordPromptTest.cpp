// The password box driven from the keyboard: its title and prompt as given, the typed text masked
// and handed back after Enter, nothing after Escape; an answerer takes the box's place.

#include "core/app/PasswordPrompt.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/UiTestHelpers.h"

// Qt Test runs each private slot as a test. Because Q_OBJECT stands in a .cpp file, the moc output
// has to be included below the class.
class PasswordPromptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTypedTextComesBackAfterEnterAndNothingAfterEscape() {
        const struct {
            const char* label;
            const char* typed;
            Qt::Key key;
            // Enter on an empty field gives an empty string, while Escape gives no value at all.
            // Callers need the difference, since an empty password can be a valid answer.
            std::optional<QString> answer;
        } cases[] = {
            {"enter", "Secret 12345", Qt::Key_Return, QStringLiteral("Secret 12345")},
            {"enter on nothing", "", Qt::Key_Return, QString()},
            {"escape", "secret", Qt::Key_Escape, std::nullopt},
        };
        for (const auto& c : cases) {
            QString title;
            QString prompt;
            QLineEdit::EchoMode echo = QLineEdit::Normal;
            // Set up before AskPassword, because that call does not return until the box is
            // closed. The lambda fills the locals above while the box is open, and they are
            // compared afterwards.
            UiTest::WhenModal<QDialog>([&](QDialog* box) {
                title = box->windowTitle();
                // The label and the field are found by object name, so renaming either in the box
                // breaks this test.
                prompt = box->findChild<QLabel*>(QStringLiteral("lblPrompt"))->text();
                auto* edit = box->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
                echo = edit->echoMode();
                QTest::keyClicks(edit, QString::fromUtf8(c.typed));
                // The picture has to come before the key, which closes the box.
                TestSupport::SaveScreenshot(box, QStringLiteral("PasswordPrompt"));
                QTest::keyClick(edit, c.key);
            });
            const std::optional<QString> answer =
                AskPassword(QStringLiteral("密码确认"), QStringLiteral("请输入你的密码  "));
            QVERIFY2(answer == c.answer, c.label);
            QCOMPARE(title, QStringLiteral("密码确认"));
            // The two blanks at the end of the prompt must arrive untrimmed.
            QCOMPARE(prompt, QStringLiteral("请输入你的密码  "));
            QCOMPARE(echo, QLineEdit::Password);
        }
    }

    void anAnswererTakesTheBoxsPlace() {
        QStringList asked;
        // With an answerer set, AskPassword returns its result without showing a box, so no key
        // press is needed here.
        SetPasswordAnswerer([&](const QString& title, const QString& prompt) {
            asked << title << prompt;
            return std::optional<QString>(QStringLiteral("pw"));
        });
        QCOMPARE(AskPassword(QStringLiteral("t"), QStringLiteral("p")),
                 std::optional<QString>(QStringLiteral("pw")));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(asked, (QStringList{QStringLiteral("t"), QStringLiteral("p")}));
        // An empty function brings the box back for later calls. It also drops the lambda, which
        // refers to the local list asked.
        SetPasswordAnswerer({});
    }
};

TAVRIX_QTEST(PasswordPromptTest)
#include "PasswordPromptTest.moc"
