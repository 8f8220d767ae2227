#pragma once
// What the window tests of voucher entry share: a scratch data root holding the fixture account
// set cw1.mdb (registered; its bookkeeping month March 2024 holds voucher 1), the operator 张三
// with every right and every first-use tip seen; the entry window shown with that set chosen; its
// components by their names; typing as the keyboard and an input method deliver it.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QString>
#include <QTest>
#include <QWidget>

#include "core/base/MyIniFile.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "core/dialogs/Select2Core.h"
#include "core/dialogs/SelectKm2Core.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/TestFolders.h"
#include "tests/support/Waits.h"
#include "tests/support/WindowWaits.h"
#include "vouchers/entry/MyPzSr.h"
#include "vouchers/entry/VoucherEntryCore.h"

namespace EntryWindowTesting {

// The component `name` of `window`; the test ends when there is none.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no component %s", name);
    }
    return child;
}

// Types `text` key by key into `widget`; characters without a key of their own (Chinese) come as
// an input method delivers them, as the text of a key event.
inline void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        }
    }
}

// The data root of one test, made as it is constructed (Ok() tells whether it was, Error() why
// not); the program's state it set, and the pickers', are forgotten as it goes, after the window.
class DataRoot {
public:
    DataRoot() {
        ResetProcessState();
        SetProgramFilePath(dir_.Path(QStringLiteral("Tavrix")));
        SysDataDir = dir_.MakeDir(QStringLiteral("sysdata"));
        if (!TestSupport::CopyShippedSystemDatabases(SysDataDir)) {
            error_ = QStringLiteral("the shipped system databases were not copied");
            return;
        }
        if (!TestSupport::MakeRegisteredFixtureAccountSet(&error_)) {
            return;
        }
        InitQxTable();
        CurUserMc = QStringLiteral("张三");
        CurUserQx = QString(QxCount, u'1');
        for (int i = 0; i < kFirstUseTipCount; ++i) {
            const auto tip = static_cast<FirstUseTip>(i);
            if (!IniWriteString(GetCwIniName(), FirstUseTipSection(tip), FirstUseTipKey(tip),
                                FirstUseTipValue(tip))) {
                error_ = QStringLiteral("the first-use tips were not marked seen");
                return;
            }
        }
        PzSrIsDemo = false;
        ok_ = true;
    }
    ~DataRoot() {
        ResetSelectKm2();
        ResetSelect2();
        DbDetail::DropIdle();
        SetProgramFilePath(QString());
        ResetProcessState();
    }
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

    bool Ok() const { return ok_; }
    const QString& Error() const { return error_; }

private:
    TestSupport::ScratchDir dir_;
    bool ok_ = false;
    QString error_;
};

// A new entry window, shown (with the modality given), active, with the first account set chosen;
// null when it never gets the keyboard or offers no set.
inline std::unique_ptr<TfrmPzSr> OpenEntryWindow(Qt::WindowModality modality = Qt::NonModal) {
    auto window = std::make_unique<TfrmPzSr>();
    window->setWindowModality(modality);
    window->show();
    window->activateWindow();
    if (!TestSupport::WaitActive(window.get(), TestSupport::kHangMs)) {
        return nullptr;
    }
    auto* combo = Child<QComboBox>(*window, "cmbZT");
    if (combo->count() < 1) {
        return nullptr;
    }
    combo->setCurrentIndex(0);
    window->cmbZTSelect();
    return window;
}

}  // namespace EntryWindowTesting
