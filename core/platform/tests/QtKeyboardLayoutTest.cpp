// The Linux keyboard layer: the layouts of a session and the input-method hints of a field.

#include "core/platform/QtKeyboardLayout.h"

#include <QLineEdit>
#include <QTest>

#include "tests/support/QtTestRegistry.h"

class QtKeyboardLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutsOfTheSession_data() {
        QTest::addColumn<QString>("qtImModule");
        QTest::addColumn<QString>("xModifiers");
        QTest::addColumn<QStringList>("layouts");
        QTest::newRow("no input method") << QString() << QString() << QStringList{QString()};
        QTest::newRow("fcitx") << QStringLiteral("fcitx") << QString()
                               << QStringList{QString(), QStringLiteral("中文输入法(fcitx)")};
        QTest::newRow("module list") << QStringLiteral("wayland;ibus") << QString()
                                     << QStringList{QString(), QStringLiteral("中文输入法(ibus)")};
        QTest::newRow("compose is none")
            << QStringLiteral("compose") << QString() << QStringList{QString()};
        QTest::newRow("from XMODIFIERS")
            << QString() << QStringLiteral("@im=fcitx5")
            << QStringList{QString(), QStringLiteral("中文输入法(fcitx5)")};
    }
    void layoutsOfTheSession() {
        QFETCH(QString, qtImModule);
        QFETCH(QString, xModifiers);
        QFETCH(QStringList, layouts);
        QCOMPARE(QtKeyboardLayout::LayoutsOf(qtImModule, xModifiers), layouts);
    }

    void fieldsGetLatinOrChineseInput() {
        QtKeyboardLayout keyboard;
        QLineEdit field;
        field.setInputMethodHints(Qt::ImhNoAutoUppercase);
        keyboard.Activate(0, &field);
        QVERIFY(field.inputMethodHints() & Qt::ImhLatinOnly);
        QVERIFY(field.inputMethodHints() & Qt::ImhNoAutoUppercase);
        keyboard.Activate(1, &field);
        QVERIFY(!(field.inputMethodHints() & (Qt::ImhLatinOnly | Qt::ImhPreferLatin)));
        QVERIFY(field.inputMethodHints() & Qt::ImhNoAutoUppercase);
    }
};

TAVRIX_QTEST(QtKeyboardLayoutTest)
#include "QtKeyboardLayoutTest.moc"
