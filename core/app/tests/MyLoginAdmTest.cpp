#include "core/app/MyLoginAdm.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/app/MyUserQX.h"
#include "core/app/PasswordHash.h"
#include "core/base/MessageRecorder.h"
#include "core/base/MyPubStatus.h"
#include "core/db/MyDBUtils.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/UiTestHelpers.h"

namespace {

struct Stored {
    QString bh;
    QString mc;
    QString mm;
    bool admin = false;
    QString qx;
};

std::vector<Stored> StoredOperators() {
    std::vector<Stored> rows;
    std::unique_ptr<DbQuery> q;
    if (!OpenQuery(q, QStringLiteral("cwSys.mdb"),
                   QStringLiteral("select * from urGL order by bh"))) {
        return rows;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        rows.push_back({q->AsString(QStringLiteral("bh")), q->AsString(QStringLiteral("mc")),
                        q->AsString(QStringLiteral("mm")), q->AsBool(QStringLiteral("IsAdmin")),
                        q->AsString(QStringLiteral("qx"))});
    }
    return rows;
}

QLineEdit* Edit(QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Clicks the operator named `name` in the management list.
void Choose(TfrmLoginAdm& window, const QString& name) {
    auto* list = window.findChild<QListWidget*>(QStringLiteral("lstUsers"));
    const auto items = list->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    list->setCurrentItem(items.first());
    window.lstUsersClick();
}

void Type(TfrmLoginAdm& window, const QString& code, const QString& name, bool admin,
          const QString& pw1 = QString(), const QString& pw2 = QString()) {
    Edit(window, "edtBH")->setText(code);
    Edit(window, "edtMC")->setText(name);
    Edit(window, "edtMM1")->setText(pw1);
    Edit(window, "edtMM2")->setText(pw2);
    window.findChild<QCheckBox*>(QStringLiteral("chkIsAdm"))->setChecked(admin);
}

const QString kTwo = QStringLiteral(
    "INSERT INTO urGL (bh, mc, mm, IsAdmin) VALUES ('a', 'admin', '', 1), ('b', 'clerk', '', 0);");

}  // namespace

class MyLoginAdmTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ResetProcessState(); }

    void firstOperatorIsAlwaysAnAdministrator() {
        UiTest::SysDb db{QString()};
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLoginAdm window;
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblMemo"))->text(),
                 QStringLiteral("说明：\n以某用户登陆并填制凭证，则该用户即为凭证制单人"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Panel2"))->text(),
                 QStringLiteral("用户信息"));
        window.btnAddClick();
        QCOMPARE(window.Mode(), AdmMode::Add);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Panel2"))->text(),
                 QStringLiteral("增加用户"));
        QVERIFY(!window.findChild<QListWidget*>(QStringLiteral("lstUsers"))->isEnabled());
        Type(window, QStringLiteral(" ZH "), QStringLiteral("Zhang"), false, QStringLiteral("Pw"),
             QStringLiteral("pw"));
        window.btnSaveClick();
        QCOMPARE(recorder.Count(), 0);
        QCOMPARE(window.Mode(), AdmMode::Browse);
        const auto rows = StoredOperators();
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].bh, QStringLiteral("zh"));
        QCOMPARE(rows[0].mc, QStringLiteral("zhang"));
        QVERIFY(rows[0].admin);
        QVERIFY(rows[0].qx.isEmpty());
        QVERIFY(IsPasswordHash(rows[0].mm));
        QVERIFY(PasswordMatches(rows[0].mm, QStringLiteral("pw")));
        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstUsers"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("zhang"));
    }

    void duplicatesAndMissingInputAreRefused() {
        UiTest::SysDb db(kTwo);
        MessageRecorder recorder;
        TfrmLoginAdm window;
        window.btnAddClick();
        Type(window, QStringLiteral("B"), QStringLiteral("new"), false);
        window.btnSaveClick();
        Type(window, QStringLiteral("c"), QStringLiteral(""), false);
        window.btnSaveClick();
        Type(window, QStringLiteral("c"), QStringLiteral("new"), false, QStringLiteral("1"),
             QStringLiteral("2"));
        window.btnSaveClick();
        QCOMPARE(recorder.Texts(), (QStringList{QStringLiteral("代号和名称不能与现有用户重复！"),
                                                QStringLiteral("代号与名称必须输入"),
                                                QStringLiteral("两次密码不符")}));
        QCOMPARE(window.Mode(), AdmMode::Add);  // the window keeps its mode and the typed values
        QCOMPARE(Edit(window, "edtMC")->text(), QStringLiteral("new"));
        QCOMPARE(StoredOperators().size(), size_t(2));
        window.btnCancelClick();
        Choose(window, QStringLiteral("clerk"));
        window.btnModiClick();
        Type(window, QStringLiteral("b"), QStringLiteral("ADMIN"), false);
        recorder.Clear();
        window.btnSaveClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("代号和名称不能与现有用户重复！")});
        Type(window, QStringLiteral("b"), QStringLiteral("clerk"), false);  // unchanged: accepted
        window.btnSaveClick();
        QCOMPARE(recorder.Count(), 1);
        QCOMPARE(window.Mode(), AdmMode::Browse);
    }

    void failedReadAfterSavingLeavesTheButtonsOff() {
        UiTest::SysDb db(kTwo);
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmLoginAdm window;
        window.btnAddClick();
        Type(window, QStringLiteral("c"), QStringLiteral("new"), false, QStringLiteral("pw"),
             QStringLiteral("pw"));
        // Once the new operator is written (the window then empties the password fields), the
        // system database is replaced by a file that is no database: the list cannot be read
        // again.
        const QString sysDb = SysDataDir + QStringLiteral("cwSys.mdb");
        bool replaced = false;
        connect(Edit(window, "edtMM1"), &QLineEdit::textChanged, this, [&](const QString& text) {
            if (text.isEmpty() && !replaced) {
                replaced = QFile::remove(sysDb) && QFile(sysDb).open(QIODevice::WriteOnly);
                DbDetail::DropIdle();
            }
        });
        window.btnSaveClick();
        QVERIFY(replaced);
        QCOMPARE(recorder.Count(), 1);
        QVERIFY(recorder.LastText().startsWith(OperatorTableUnreadableText(QString())));
        QCOMPARE(window.Mode(), AdmMode::Browse);
        for (const char* name : {"btnAdd", "btnDel", "btnModi", "btnQX"}) {
            QVERIFY2(!window.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled(), name);
        }
    }

    void theLastAdministratorStaysOne() {
        UiTest::SysDb db(kTwo);
        MessageRecorder recorder;
        TfrmLoginAdm window;
        Choose(window, QStringLiteral("admin"));
        window.btnModiClick();
        window.findChild<QCheckBox*>(QStringLiteral("chkIsAdm"))->setChecked(false);
        window.btnSaveClick();
        QVERIFY(StoredOperators()[0].admin);
        Choose(window, QStringLiteral("clerk"));
        window.btnModiClick();
        window.findChild<QCheckBox*>(QStringLiteral("chkIsAdm"))->setChecked(true);
        window.btnSaveClick();
        QVERIFY(StoredOperators()[1].admin);
        Choose(window, QStringLiteral("admin"));
        window.btnModiClick();
        window.findChild<QCheckBox*>(QStringLiteral("chkIsAdm"))->setChecked(false);
        window.btnSaveClick();
        QVERIFY(!StoredOperators()[0].admin);  // another administrator exists now
        QCOMPARE(recorder.Count(), 0);
    }

    void deletingAsksAndNeverRemovesTheLastAdministrator() {
        UiTest::SysDb db(kTwo);
        MessageRecorder recorder;
        TfrmLoginAdm window;
        window.btnDelClick();
        window.btnModiClick();
        QCOMPARE(recorder.Texts(), (QStringList{QStringLiteral("请选择一个操作员。"),
                                                QStringLiteral("请选择一个操作员。")}));
        recorder.Clear();
        Choose(window, QStringLiteral("admin"));
        window.btnDelClick();
        QCOMPARE(
            recorder.Texts(),
            QStringList{QStringLiteral(
                "“admin”是系统中唯一的管理员，不能删除！\n\n注：必须始终保持至少一个管理员。")});
        QCOMPARE(StoredOperators().size(), size_t(2));
        recorder.Clear();
        Choose(window, QStringLiteral("clerk"));
        recorder.QueueAnswer(MsgAnswer::No);
        window.btnDelClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("确定要删除操作员“clerk”吗？")});
        QCOMPARE(recorder.Messages().back().defaultAnswer, MsgAnswer::No);
        QCOMPARE(StoredOperators().size(), size_t(2));
        recorder.QueueAnswer(MsgAnswer::Yes);
        window.btnDelClick();
        QCOMPARE(StoredOperators().size(), size_t(1));
        QCOMPARE(window.findChild<QListWidget*>(QStringLiteral("lstUsers"))->count(), 1);
    }

    void rightsEditorShowsAndSavesRights() {
        // 30 characters: position 30 withheld, 31..62 beyond the end (granted), "x" at 2 grants.
        const QString qx = QStringLiteral("1x") + QString(27, u'1') + u'0';
        UiTest::SysDb db(
            QStringLiteral(
                "INSERT INTO urGL (bh, mc, mm, IsAdmin, qx) VALUES ('a', 'admin', '', 1, NULL), "
                "('b', 'clerk', '', 0, '%1');")
                .arg(qx));
        QVERIFY2(db.Ok(), qPrintable(db.Error()));
        MessageRecorder recorder;
        TfrmUserQX editor;
        auto* users = editor.findChild<QListWidget*>(QStringLiteral("lstUser"));
        auto* rights = editor.findChild<QListWidget*>(QStringLiteral("chkLstQX"));
        auto* save = editor.findChild<QPushButton*>(QStringLiteral("btnSave"));
        QCOMPARE(users->count(), 2);
        QCOMPARE(users->item(1)->text(), QStringLiteral("b     clerk"));
        QCOMPARE(rights->count(), 62);
        QCOMPARE(rights->item(29)->text(), QStringLiteral("　　删除别人输入的凭证"));
        QVERIFY(!save->isEnabled());
        users->setCurrentRow(1);
        editor.lstUserClick();
        QCOMPARE(editor.findChild<QLabel*>(QStringLiteral("lblQX"))->text(),
                 QStringLiteral("请设置：b     clerk"));
        for (int i = 0; i < 62; ++i) {
            QCOMPARE(rights->item(i)->checkState() == Qt::Checked, i != 29);
        }
        QVERIFY(!save->isEnabled());
        rights->item(61)->setCheckState(Qt::Unchecked);
        QVERIFY(save->isEnabled());
        editor.btnSaveClick();
        QCOMPARE(recorder.Texts(), QStringList{QStringLiteral("保存完毕！")});
        QVERIFY(!save->isEnabled());
        const QString saved = StoredOperators()[1].qx;
        QCOMPARE(saved.size(), 120);
        QCOMPARE(saved, QString(29, u'1') + u'0' + QString(31, u'1') + u'0' + QString(58, u'1'));
        QVERIFY(StoredOperators()[0].qx.isEmpty());  // the other operator is untouched
    }
};

TAVRIX_QTEST(MyLoginAdmTest)
#include "MyLoginAdmTest.moc"
