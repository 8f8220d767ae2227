#pragma once
// The descriptions window TfrmQtZy ("摘要维护", launcher 其他功能 icon 8): the common voucher-line
// descriptions of cwSys.mdb in a table (DBGrid1, a table view over ZyTableModel on the window's
// query), with 增加, 删除 (at once), 更新拼音码/五笔码 (fills only empty codes), 保存 and 放弃.
// Cells are typed over in place; a changed row is written when the cursor leaves it.

#include <memory>

#include <QDialog>

class DbQuery;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class ZyTableModel;

// Registers the window with the launcher (摘要维护).
void RegisterQtZyWindow();

class TfrmQtZy : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQtZy(QWidget* parent = nullptr);
    ~TfrmQtZy() override;

    QLabel* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QTableView* DBGrid1 = nullptr;
    ZyTableModel* DataSource1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnPyWb = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnAddClick();
    void btnDelClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnPyWbClick();
    void SetZyButtons(bool browsing);
    void SetZyGridColumns();

private:
    void BuildForm();
    void WireForm();
    std::unique_ptr<DbQuery> zy_;  // "select * from zyGL order by mc" on cwSys.mdb
};
