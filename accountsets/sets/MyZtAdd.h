#pragma once
// The creation wizard "创建新账套" (TfrmZtAdd): four pages ask for the set's name and start month,
// the company and its signers, and the accounting system whose chart, definitions and report
// workbook the new set receives, and the last page creates it.  The window only wires widgets;
// the checks are in ZtAddCore and the creation in ZtCreate.  The demonstration fills and confirms
// it by component name (the window is named "frmZtAdd").

#include <vector>

#include <QDialog>

#include "accountsets/sets/ZtAddCore.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class StringGrid;

class TfrmZtAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZtAdd(QWidget* parent = nullptr);
    ~TfrmZtAdd() override;

    // Components, named as designed.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QLineEdit* EditA1 = nullptr;
    QLineEdit* EditA2 = nullptr;
    QLineEdit* EditA3 = nullptr;
    QPushButton* ButtonA1 = nullptr;
    QLabel* PanelA3 = nullptr;
    QLineEdit* EditB1 = nullptr;
    QLineEdit* EditB2 = nullptr;
    QLineEdit* EditB3 = nullptr;
    QLineEdit* EditB4 = nullptr;
    QLineEdit* EditB5 = nullptr;
    QPushButton* ButtonB1 = nullptr;
    QPushButton* ButtonB2 = nullptr;
    QLabel* PanelB5 = nullptr;
    QListWidget* lstZD = nullptr;
    QLineEdit* EditC1 = nullptr;
    QCheckBox* chkPause_zd = nullptr;
    StringGrid* StringGrid1 = nullptr;
    QFrame* PanelC3 = nullptr;
    QLabel* lblC3Memo = nullptr;
    QPlainTextEdit* MemoC1 = nullptr;
    QPushButton* ButtonC1 = nullptr;
    QPushButton* ButtonC2 = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QPushButton* ButtonD1 = nullptr;
    QPushButton* ButtonD2 = nullptr;
    QPushButton* ButtonD3 = nullptr;

public Q_SLOTS:
    void FormShow();
    void ButtonA1Click();
    void ButtonB1Click();
    void ButtonB2Click();
    void ButtonC1Click();
    void ButtonC2Click();
    void ButtonD1Click();
    void ButtonD2Click();
    void ButtonD3Click();
    void EditA2Exit();
    void EditA3Exit();
    void EditC1Enter();
    void EditC1Exit();
    void chkPause_zdClick();
    void lstZDClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage1();
    void BuildPage2();
    void BuildPage3();
    void BuildPage4();
    void FormCreate();
    void FillZdList();
    void SetMemo(const QStringList& lines);
    void PlaceMemoOverPreview(bool over);
    void ClearPreview();
    // The right-hand panel and the code rule as they are while no system is chosen.
    void ShowNoSystemChosen();
    void ShowFieldHint(QObject* field);
    // Cuts a field's text to its designed length in GBK bytes as it is typed.
    void LimitBytes(QLineEdit* edit, int maxBytes);
    ZtAddInput CollectInput() const;
    void FocusField(ZtAddField field);

    std::vector<ZdTemplate> systems_;  // the accounting-system list of cwFrm.mdb
    bool shown_ = false;
};
