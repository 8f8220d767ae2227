#pragma once
// The account filter 科目过滤 (TfrmKjkmFilt) of the balance table: a check list of the accounts
// the table shows, "code padded to 20 characters + name" (Jdy::FilterEntries), of which the
// operator ticks those to show.  确认 answers 1 (KjkmFiltOK), 放弃 and every other way of closing
// answer 0; ticking none and confirming shows every row again (the balance table decides what
// the ticks mean, Jdy::ChooseFilter).

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

class TfrmKjkmFilt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKjkmFilt(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* ChkLstKjkm = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;

    // 1 when 确认 closed the dialog at its last showing, else 0.
    int KjkmFiltOK = 0;

    // The entries of the list, none ticked.
    void SetEntries(const QStringList& entries);
    // The ticked entries, in list order.
    QStringList TickedEntries() const;

    void btnYesClick();
    void btnNoClick();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();  // the layout
    void WireForm();   // the handlers
};
