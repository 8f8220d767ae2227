#pragma once
// The window 修改账套信息 (TfrmZtModi, launcher 账套管理 icon 5): the chosen set's name, company
// and contact details in thirteen fields, saved with "保存", and the order in which every chooser
// lists the sets: dragged in the list (one entry dropped on another swaps them) and saved with
// "保存" (from the keyboard, Ctrl+Up or Ctrl+Down drops the chosen entry on its neighbour), or
// ordered by creation or by pinyin with the two buttons below the list.  Rules and
// messages: ZtModiCore.h.

#include <memory>
#include <vector>

#include <QDialog>

class DbQuery;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Registers the window with the launcher (修改账套信息).
void RegisterZtModiWindow();

class TfrmZtModi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZtModi(QWidget* parent = nullptr);
    ~TfrmZtModi() override;

    // The sets found when the window was made (the launcher's test).
    int ChooserRows() const;

    QLabel* lblTitle = nullptr;
    QLabel* pnlZT = nullptr;
    QListWidget* lstZT = nullptr;
    std::vector<QLabel*> labels;    // Label0 .. Label13, in field order
    std::vector<QLineEdit*> edits;  // Edit0 .. Edit13, in field order
    QLabel* Panel6 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnOrder1 = nullptr;
    QPushButton* btnOrder2 = nullptr;

    // Tests: how long saving waits for another copy's lock (-1: the layer's wait).
    void SetBusyTimeoutMs(int ms) { busyTimeoutMs_ = ms; }

public Q_SLOTS:
    void lstZTClick();
    void btnSaveClick();
    void btnCloseClick();
    void btnOrder1Click();
    void btnOrder2Click();
    // A drop on the list at `pos` (the list's viewport coordinates), after a drag that began on
    // the selected entry: the selected entry and the one under `pos` exchange places.
    void lstZTDragDrop(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void SelectSilently(int row);
    void ReorderZtList(int mode);

    std::unique_ptr<DbQuery> qryZtList_;
    qint64 id_ = 0;
    QString dbname_;
    int pressedRow_ = -1;  // the entry a drag began on
    bool dragging_ = false;
    int busyTimeoutMs_ = -1;
};
