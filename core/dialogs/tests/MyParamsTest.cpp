// The run parameters window on a cw.ini of each case: what it shows, and what 确定 and 取消 leave
// in the file.

#include "core/dialogs/MyParams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/base/MessageRecorder.h"
#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/dialogs/ParamsCore.h"
#include "core/platform/KeyboardLayout.h"
#include "core/platform/MyIme.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestFolders.h"

using TestSupport::ScratchDir;

namespace {

const char* const kSwitchBoxes[] = {
    "chkPZOrder",        "chkShowMultiJD",     "chkCheckMultiJD", "chkCheckKjkm_LbFx",
    "chkCheckQmjz_kjkm", "chkCheckQmjz_order", "chkCheckQmjz_zy", "chkCheckSzkm_fx",
    "chkCheckSzkm_jdph", "chkCheckSzkm_ye0",
};

// The keys of [RunParams] in the order they stand in the file.
QStringList KeysInFile(const QByteArray& ini) {
    QStringList keys;
    bool inSection = false;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == QStringLiteral("[RunParams]");
        } else if (inSection && line.contains(u'=')) {
            keys << line.section(u'=', 0, 0);
        }
    }
    return keys;
}

}  // namespace

class MyParamsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        SetProgramFilePath(QString());
        ClearImeList();
    }

    void showsAndWritesTheTwelveKeys() {
        const QByteArray shipped =
            TestSupport::ReadFile(TestSupport::SourceDir() + QStringLiteral("/data/cw.ini"));
        QVERIFY(!shipped.isEmpty());
        const struct {
            const char* label;
            QByteArray ini;
            QStringList unticked;  // the check boxes shown unticked
            int ime;               // the layout selected
            bool confirm;          // 确定, else 取消 after changing every control
            QStringList written;   // the values of the twelve keys afterwards ({}: file unchanged)
        } cases[] = {
            {"no RunParams section",
             "[general]\nver=84\n",
             {},
             0,
             true,
             {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
            {"the shipped cw.ini",
             shipped,
             {"chkShowMultiJD", "chkCheckMultiJD"},
             0,
             true,
             {"0", "0", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0"}},
            {"a layout beyond the list",
             "[RunParams]\nIME_chn=5\nXLS_WPS=1\nCheckSzkm_ye0=2\n",
             {"chkCheckSzkm_ye0"},
             -1,
             true,
             {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "-1"}},
            {"a layout that is no number",
             "[RunParams]\nIME_chn=abc\n",
             {},
             -1,
             true,
             {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-1"}},
            {"cancel after changes", shipped, {"chkShowMultiJD", "chkCheckMultiJD"}, 0, false, {}},
        };
        for (const auto& c : cases) {
            ScratchDir dir;
            SetProgramFilePath(dir.Path(QStringLiteral("Tavrix")));
            const QString ini = dir.WriteFile(QStringLiteral("cw.ini"), c.ini);
            FakeKeyboardLayout keyboard({QString(), QStringLiteral("中文(简体) - 拼音"),
                                         QStringLiteral("中文(简体) - 五笔")});
            FillImeList();  // 英语(美国) and the two input methods
            MessageRecorder messages;
            TfrmParams window;
            window.show();
            QCOMPARE(window.windowTitle(), QStringLiteral("运行参数设置"));
            QStringList unticked;
            for (const char* name : kSwitchBoxes) {
                auto* box = window.findChild<QCheckBox*>(QString::fromLatin1(name));
                QVERIFY(box);
                if (!box->isChecked()) {
                    unticked << QString::fromLatin1(name);
                }
            }
            QVERIFY2(unticked == c.unticked, c.label);
            QVERIFY2(window.findChild<QRadioButton*>(QStringLiteral("rdoXLS"))->isChecked() ==
                         (c.written.isEmpty() || c.written.front() == QStringLiteral("0")),
                     c.label);
            auto* ime = window.findChild<QComboBox*>(QStringLiteral("cmbIME"));
            QCOMPARE(ime->count(), 3);
            QVERIFY2(ime->currentIndex() == c.ime, c.label);
            if (QByteArray(c.label) == "no RunParams section") {
                TestSupport::SaveScreenshot(&window, QStringLiteral("run-parameters"));
            }
            if (c.confirm) {
                QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnConfirm")),
                                  Qt::LeftButton);
                QStringList values;
                for (const QString& key : RunParamKeys()) {
                    values << IniReadString(ini, QStringLiteral("RunParams"), key,
                                            QStringLiteral("missing"));
                }
                QVERIFY2(values == c.written, c.label);
                if (QByteArray(c.label) == "no RunParams section") {
                    // The section is created with the twelve keys in the window's order.
                    QCOMPARE(KeysInFile(TestSupport::ReadFile(ini)), RunParamKeys());
                }
            } else {
                window.findChild<QRadioButton*>(QStringLiteral("rdoWPS"))->setChecked(true);
                for (const char* name : kSwitchBoxes) {
                    window.findChild<QCheckBox*>(QString::fromLatin1(name))->toggle();
                }
                ime->setCurrentIndex(2);
                QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnCancel")),
                                  Qt::LeftButton);
                QVERIFY2(TestSupport::ReadFile(ini) == c.ini, c.label);
            }
            QVERIFY2(!window.isVisible(), c.label);
            QVERIFY2(messages.Count() == 0, c.label);
        }
    }

    // A cw.ini that cannot be written is reported, and the window stays open.
    void unwritableSettingsAreReported() {
        ScratchDir dir;
        SetProgramFilePath(dir.Path(QStringLiteral("missing/Tavrix")));
        MessageRecorder messages;
        TfrmParams window;
        window.show();
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnConfirm")),
                          Qt::LeftButton);
        QCOMPARE(messages.Count(), 1);
        QVERIFY(messages.LastText().startsWith(QStringLiteral("运行参数无法保存到配置文件：")));
        QVERIFY(window.isVisible());
    }
};

TAVRIX_QTEST(MyParamsTest)
#include "MyParamsTest.moc"
