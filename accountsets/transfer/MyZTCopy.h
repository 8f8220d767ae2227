#pragma once
// The window 复制与接收账套 (TfrmZTCopy, launcher 账套管理 icon 2): the page 复制账套 copies a set
// of this installation into a new set, completely or in part (ZtCopy.h); the page 接收账套 receives
// sets from another installation's data root (ZtReceive.h).  The rules and messages are in
// ZTCopyCore.h; the window only wires its widgets to them.

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

class DbQuery;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// Registers the window with the launcher (复制与接收账套).
void RegisterZTCopyWindow();

class TfrmZTCopy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZTCopy(QWidget* parent = nullptr);
    ~TfrmZTCopy() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // 复制账套
    QWidget* TabSheet2 = nullptr;  // 接收账套

    QRadioButton* rdoCopy1 = nullptr;
    QRadioButton* rdoCopy2 = nullptr;
    QLabel* Label1 = nullptr;  // "新账套的名称："
    QLineEdit* edtZtmc0 = nullptr;
    QLabel* Label4 = nullptr;  // "从哪个账套来："
    QComboBox* cmbZT = nullptr;
    QLabel* lblBeginYM1 = nullptr;
    QLabel* lblJzYM1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label5 = nullptr;  // "勾选要复制的内容："
    QLabel* Label8 = nullptr;  // "新账套初始数据取得规则，请查看本处的操作说明"
    QCheckBox* chkBase = nullptr;
    QCheckBox* chkKjkm = nullptr;
    QCheckBox* chkFzkm = nullptr;
    QCheckBox* chkCsye = nullptr;
    QCheckBox* chkQmpz = nullptr;
    QCheckBox* chkBbsj = nullptr;
    QFrame* Panel2 = nullptr;
    QLineEdit* edtBeginY0 = nullptr;
    QLineEdit* edtBeginM0 = nullptr;
    QProgressBar* prgBar1 = nullptr;
    QProgressBar* prgBar2 = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;

    QLabel* Label2 = nullptr;  // "从另一Vantrel财务系统中接收帐套"
    QLabel* Label3 = nullptr;  // "当前Vantrel系统所在的文件夹："
    QLabel* lblCurDir = nullptr;
    QListWidget* lstCurZT = nullptr;
    QLabel* Label6 = nullptr;  // "请选择要接收的另一Vantrel系统所在的文件夹："
    QPushButton* btnOtherDir = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* lblOtherDir = nullptr;
    QLabel* Label7 = nullptr;  // "请勾选要接收的帐套："
    QListWidget* chkLstOtherZT = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* btnClose2 = nullptr;

    // The folder picker (owner, title, starting folder) → the chosen folder, empty when
    // cancelled; the desktop's own by default, replaced by tests.
    std::function<QString(QWidget*, const QString&, const QString&)> pickFolder;
    // Shows a help topic (the help window, modally); replaced by tests.
    std::function<void(int)> showHelp;

    // The chosen source set's ID (0 while none) and the other installation's folder (empty until
    // a valid one is chosen).
    qint64 SourceId() const { return sourceId_; }
    const QString& OtherFolder() const { return otherFolder_; }

public Q_SLOTS:
    void rdoCopy1Click();
    void rdoCopy2Click();
    void chkKjkmClick();
    void chkCsyeClick();
    void edtBeginY0Exit();
    void edtBeginM0Exit();
    void cmbZTSelect();
    void btnCopyClick();
    void btnCloseClick();
    void btnHelpClick();
    void btnOtherDirClick();
    void btnAcceptClick();
    void btnClose2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCopyPage();
    void BuildReceivePage();
    void FormCreate();
    void PlaceSourceFields(bool complete);
    void FillCurrentSets();
    void ForgetOtherFolder();
    void FocusCopyField(int field);

    std::unique_ptr<DbQuery> qryZtList;
    qint64 sourceId_ = 0;
    QString sourceDbName_;  // emptied when the source's database is missing
    QString otherFolder_;
    bool shown_ = false;
};
