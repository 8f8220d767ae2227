#pragma once
// The report design window TfrmJcBb 报表设计 (launcher 基础设置, rights 30/43): the set chooser,
// 开始设计 opening the set's definition workbook in the desktop's spreadsheet program (made
// first when missing), the formula catalogue (one modeless TfrmFuns_List), 从别处导入 opening
// the replacement TfrmJcBBCopy, and nine help captions whose panel text shows in Memo1 while the
// mouse is over them.  Rules and texts: JcBbCore.h, JcBBCopyCore.h.

#include <memory>

#include <QDialog>
#include <QPointer>

class DbQuery;
class ExcelApp;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TfrmFuns_List;

// Registers the window with the launcher (报表设计), and the replacement window it opens.
void RegisterJcBbWindow();

class TfrmJcBb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJcBb(QWidget* parent = nullptr);
    ~TfrmJcBb() override;

    // The rows of qryZtList (the launcher shows the window only with one at least).
    int ChooserRows() const;
    // The catalogue window, once 财务公式一览表 was clicked.
    TfrmFuns_List* FormulaTable() const;

    QLabel* lblTitle = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbZT = nullptr;
    QPushButton* btnDesign = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnFormulaTable = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblStep = nullptr;
    QLabel* lblUse1 = nullptr;
    QLabel* lblUse2 = nullptr;
    QLabel* lblUse3 = nullptr;
    QLabel* lblUse4 = nullptr;
    QLabel* lblUse5 = nullptr;
    QLabel* lblTest = nullptr;
    QLabel* lblOther = nullptr;
    QFrame* bvlTotal = nullptr;
    QFrame* bvlStep = nullptr;
    QFrame* bvlUse1 = nullptr;
    QFrame* bvlUse2 = nullptr;
    QFrame* bvlUse3 = nullptr;
    QFrame* bvlUse4 = nullptr;
    QFrame* bvlUse5 = nullptr;
    QFrame* bvlTest = nullptr;
    QFrame* bvlOther = nullptr;

public Q_SLOTS:
    void cmbZTSelect();
    void btnDesignClick();
    void btnFormulaTableClick();
    void btnCopyClick();
    void btnCloseClick();
    // The mouse entering and leaving a help caption (lblTotal … lblOther).
    void CaptionMouseEnter(QLabel* caption);
    void CaptionMouseLeave(QLabel* caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QFrame* BevelOf(QLabel* caption) const;

    std::unique_ptr<DbQuery> qryZtList_;
    std::unique_ptr<ExcelApp> excel_;
    QPointer<TfrmFuns_List> funsList_;
    QString ztId_, ztDbName_, ztMc_, ztEMail_, ztKjgs_, bbXls_;
};
