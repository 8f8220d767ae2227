// The program's file dialogs on the offscreen platform, with Qt's Chinese texts loaded as the
// start-up loads them: the entries' kinds and dates, the headings and buttons in Chinese; Escape
// cancels, a name typed and Enter chooses; a panel of the window the operator works in, or, for the
// setup program, a window of its own.

#include "core/base/FileDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>

#include "tests/support/FrontWindow.h"
#include "tests/support/PanelChain.h"
#include "tests/support/QtTestRegistry.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WindowWaits.h"

namespace {

// The texts of one entry of the dialog's list: name, size, kind, date.
QStringList EntryTexts(QFileDialog* dialog, const QString& name) {
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model()) {
        return {};
    }
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() == name) {
            QStringList texts;
            for (int col = 0; col < 4; ++col) {
                texts << model->index(row, col, root).data().toString();
            }
            return texts;
        }
    }
    return {};
}

QFileDialog* OpenFileDialog() {
    return qobject_cast<QFileDialog*>(TestSupport::ModalInFront());
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        translator_ = new QTranslator(qApp);
        QVERIFY(translator_->load(QLocale(QLocale::Chinese, QLocale::China),
                                  QStringLiteral("qtbase"), QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(translator_);
        folder_ = dir_.MakeDir(QStringLiteral("账簿"));
        QVERIFY(QDir(folder_).mkdir(QStringLiteral("凭证")));
        QVERIFY(QDir(folder_).mkdir(QStringLiteral("pz")));
        for (const QString& name : {QStringLiteral("余额表.xlsx"), QStringLiteral("ledger.xlsx")}) {
            QFile file(QDir(folder_).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7)),
                                     QFileDevice::FileModificationTime));
            file.close();
        }
    }
    void cleanupTestCase() {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
    }

    // The kinds and dates of the entries, the headings and the buttons are Chinese; Escape
    // cancels.
    void theDialogSpeaksChinese() {
        QStringList file, folder;
        QString dateHeading, cancel;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(QTest::qWaitFor([] { return OpenFileDialog() != nullptr; }, 120000));
            QFileDialog* dialog = OpenFileDialog();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return !EntryTexts(dialog, QStringLiteral("余额表.xlsx")).isEmpty() &&
                           !EntryTexts(dialog, QStringLiteral("凭证")).isEmpty();
                },
                120000));
            file = EntryTexts(dialog, QStringLiteral("余额表.xlsx"));
            folder = EntryTexts(dialog, QStringLiteral("凭证"));
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            dateHeading = view->model()->headerData(3, Qt::Horizontal).toString();
            auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            cancel = box->button(QDialogButtonBox::Cancel)->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        const QString chosen = ChooseOpenFile(nullptr, QStringLiteral("打开"), folder_,
                                              QStringLiteral("Excel 文件(*.xlsx *.XLSX)"));
        QVERIFY(chosen.isEmpty());
        QCOMPARE(file.value(2), QStringLiteral("XLSX 文件"));
        QCOMPARE(file.value(3), QStringLiteral("2024/03/05 14:07"));
        QCOMPARE(folder.value(2), QStringLiteral("文件夹"));
        QCOMPARE(dateHeading, QStringLiteral("修改日期"));
        QCOMPARE(cancel, QStringLiteral("取消"));
    }

    // A name typed and Enter choose; a folder dialog gives the folder shown.
    void aTypedNameAndEnterChoose() {
        QTimer::singleShot(0, this, [] {
            QVERIFY(QTest::qWaitFor([] { return OpenFileDialog() != nullptr; }, 120000));
            auto* name = OpenFileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QTest::keyClicks(name, QStringLiteral("ledger.xlsx"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QCOMPARE(ChooseOpenFile(nullptr, QStringLiteral("打开"), folder_,
                                QStringLiteral("Excel 文件(*.xlsx *.XLSX)")),
                 QDir(folder_).filePath(QStringLiteral("ledger.xlsx")));
        QTimer::singleShot(0, this, [] {
            QVERIFY(QTest::qWaitFor([] { return OpenFileDialog() != nullptr; }, 120000));
            auto* name = OpenFileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QTest::keyClicks(name, QStringLiteral("pz"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QCOMPARE(ChooseExistingFolder(nullptr, QStringLiteral("请选择："), folder_),
                 QDir(folder_).filePath(QStringLiteral("pz")));
    }

    // Opened by a click in a window the operator works in, the dialog is a panel of it and takes
    // the name typed and Enter, a file's and a folder's alike; the setup program's stays a window
    // of its own.
    void aPanelOfTheWindowThatHasTheKeyboard() {
        QDialog working;
        working.setObjectName(QStringLiteral("frmWorking"));
        auto* openFile = new QPushButton(QStringLiteral("file"), &working);
        auto* openFolder = new QPushButton(QStringLiteral("folder"), &working);
        auto* openSetupFolder = new QPushButton(QStringLiteral("setup"), &working);
        auto* layout = new QVBoxLayout(&working);
        layout->addWidget(openFile);
        layout->addWidget(openFolder);
        layout->addWidget(openSetupFolder);
        QString chosen;
        connect(openFile, &QPushButton::clicked, [&] {
            chosen = ChooseOpenFile(&working, QStringLiteral("打开"), folder_,
                                    QStringLiteral("Excel 文件(*.xlsx *.XLSX)"));
        });
        connect(openFolder, &QPushButton::clicked, [&] {
            chosen = ChooseExistingFolder(&working, QStringLiteral("请选择："), folder_);
        });
        connect(openSetupFolder, &QPushButton::clicked, [&] {
            chosen = ChooseExistingFolder(&working, QStringLiteral("请您选择一个文件夹："), folder_,
                                          FileDialogShown::OwnWindow);
        });
        working.show();
        working.activateWindow();
        QVERIFY(TestSupport::WaitActive(&working));
        const struct {
            QPushButton* button;
            QString typed;
            QString shown;
            QString chosen;
        } cases[] = {
            {openFile, QStringLiteral("ledger.xlsx"), QStringLiteral("FileDialog 面板"),
             QDir(folder_).filePath(QStringLiteral("ledger.xlsx"))},
            {openFolder, QStringLiteral("pz"), QStringLiteral("FileDialog 面板"),
             QDir(folder_).filePath(QStringLiteral("pz"))},
            {openSetupFolder, QStringLiteral("pz"), QStringLiteral("FileDialog 窗口"),
             QDir(folder_).filePath(QStringLiteral("pz"))},
        };
        for (const auto& c : cases) {
            chosen.clear();
            working.activateWindow();
            QVERIFY(TestSupport::WaitActive(&working));
            const QStringList shown = TestSupport::OpenInTurn(
                working, [&c] { QTest::mouseClick(c.button, Qt::LeftButton); },
                {{QStringLiteral("FileDialog"), Qt::Key_Return, Qt::NoModifier, c.typed}});
            QCOMPARE(shown, QStringList{c.shown});
            QCOMPARE(chosen, c.chosen);
        }
    }

private:
    TestSupport::ScratchDir dir_;
    QString folder_;
    QTranslator* translator_ = nullptr;
};

TAVRIX_QTEST(FileDialogsTest)
#include "FileDialogsTest.moc"
