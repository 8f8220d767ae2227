// Windows opened by class name through the registry: the opener's request reaches the window's
// constructor, the window's result comes back to the opener, and a class nobody registered shows
// the "not available yet" window and gives nothing back; both are panels of the window the
// operator works in.

#include "core/app/CommandRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/CommandPlaceholder.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/WindowWaits.h"

namespace {

struct EchoRequest {
    QString text;
    int times = 1;
};

struct EchoResult {
    QString repeated;
};

// Hands back its request's text `times` over; closes itself as soon as it is shown.
class EchoWindow : public QDialog {
public:
    using Request = EchoRequest;
    using Result = EchoResult;
    explicit EchoWindow(const EchoRequest& request) : request_(request) {
        QTimer::singleShot(0, this, &QDialog::accept);
    }
    EchoResult TakeResult() const { return {request_.text.repeated(request_.times)}; }

private:
    EchoRequest request_;
};

const QString kEcho = QStringLiteral("TfrmEchoForTest");
const QString kField = QStringLiteral("TfrmFieldForTest");

}  // namespace

class CommandRegistryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        UnregisterCommandWindow(kEcho);
        UnregisterCommandWindow(kField);
    }

    void theRequestGoesInAndTheResultComesBack() {
        RegisterCommandWindow(kEcho, DialogWindowEntry<EchoWindow>());
        const std::optional<EchoResult> result =
            RunCommandWindowFor<EchoResult>(kEcho, EchoRequest{QStringLiteral("借"), 3}, {});
        QVERIFY(result);
        QCOMPARE(result->repeated, QStringLiteral("借借借"));
    }

    void aWindowOpenedAsACommandTakesADefaultRequest() {
        RegisterCommandWindow(kEcho, DialogWindowEntry<EchoWindow>());
        const CommandWindowEntry* entry = FindCommandWindow(kEcho);
        QVERIFY(entry);
        std::unique_ptr<QDialog> window = entry->create();
        QVERIFY(window);
        window->exec();
        QCOMPARE(std::any_cast<EchoResult>(entry->result(*window)).repeated, QString());
    }

    void aResultOfAnotherTypeIsNoResult() {
        RegisterCommandWindow(kEcho, DialogWindowEntry<EchoWindow>());
        bool opened = false;
        const std::any result =
            RunCommandWindow(kEcho, EchoRequest{QStringLiteral("贷"), 1}, {}, &opened);
        QVERIFY(opened);
        QVERIFY(std::any_cast<EchoResult>(&result));
        QVERIFY(!RunCommandWindowFor<QString>(kEcho, EchoRequest{}, {}));
    }

    void anUnregisteredClassShowsTheNoticeAndGivesNothing() {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* placeholder = qobject_cast<CommandPlaceholder*>(top)) {
                    if (auto* label = placeholder->findChild<QLabel*>(QStringLiteral("lblText"))) {
                        shown = label->text();
                    }
                    placeholder->reject();
                }
            }
        });
        bool opened = true;
        const std::any result =
            RunCommandWindow(kEcho, EchoRequest{}, QStringLiteral("凭证模板"), &opened);
        QVERIFY(!opened);
        QVERIFY(!result.has_value());
        QCOMPARE(shown, CommandPlaceholder::Text(QStringLiteral("凭证模板")));
    }

    // Opened by a click in a window the operator works in, the registered window and the notice
    // are panels of it, with the keyboard; Esc closes them.
    void fromAWorkingWindowTheWindowAndTheNoticeArePanelsOfIt() {
        CommandWindowEntry field;
        field.create = [] {
            auto window = std::make_unique<QDialog>();
            window->setObjectName(QStringLiteral("frmFieldForTest"));
            (new QVBoxLayout(window.get()))->addWidget(new QLineEdit(window.get()));
            return window;
        };
        RegisterCommandWindow(kField, field);
        QDialog working;
        working.setObjectName(QStringLiteral("frmWorking"));
        auto* layout = new QVBoxLayout(&working);
        auto* registered = new QPushButton(QStringLiteral("registered"), &working);
        auto* unregistered = new QPushButton(QStringLiteral("unregistered"), &working);
        layout->addWidget(registered);
        layout->addWidget(unregistered);
        connect(registered, &QPushButton::clicked,
                [] { RunCommandWindow(kField, {}, QStringLiteral("字段")); });
        connect(unregistered, &QPushButton::clicked,
                [] { RunCommandWindow(kEcho, {}, QStringLiteral("凭证模板")); });
        working.show();
        working.activateWindow();
        QVERIFY(TestSupport::WaitActive(&working));
        for (const auto& [button, name] :
             {std::pair{registered, QStringLiteral("frmFieldForTest")},
              std::pair{unregistered, QStringLiteral("frmPlaceholder_TfrmEchoForTest")}}) {
            const QStringList shown = TestSupport::OpenInTurn(
                working, [button] { QTest::mouseClick(button, Qt::LeftButton); }, {{name}});
            QCOMPARE(shown, QStringList{name + QStringLiteral(" 面板")});
        }
    }
};

TAVRIX_QTEST(CommandRegistryTest)
#include "CommandRegistryTest.moc"
