#pragma once
// The linked account and item query 会计科目、辅助科目联动查询表 (TfrmSc2Kms), behind the launcher
// command "会计科目与辅助科目": the chart of accounts of the set chosen on the left beside its
// auxiliary items; a click on an account narrows the items to those its attribute calls for, and
// to those used with it or not.  Right-clicking a cell copies it.  Only reads.  The rules without
// widgets: Sc2KmsCore.h.

#include <memory>

#include <QDialog>

#include "books/linkedquery/Sc2KmsCore.h"
#include "core/db/DbQuery.h"

class BookGridWidget;
class BookRadioGroup;
class QFrame;
class QLabel;
class QListWidget;

class TfrmSc2Kms : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSc2Kms(QWidget* parent = nullptr);
    ~TfrmSc2Kms() override;

    // ---- components ----
    QLabel* pnlZT = nullptr;
    QListWidget* lstZT = nullptr;
    QLabel* Panel3 = nullptr;
    QFrame* Panel1 = nullptr;
    BookRadioGroup* rdoGrpKmMode = nullptr;
    BookRadioGroup* rdoGrpKmUseFz = nullptr;
    BookGridWidget* StringGrid1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* lblFzkm = nullptr;
    BookRadioGroup* rdoGrpFzLB = nullptr;
    BookRadioGroup* rdoGrpFzUseOrNot = nullptr;
    BookGridWidget* StringGrid2 = nullptr;

    // ---- state ----
    std::unique_ptr<DbQuery> qryZtList;
    std::unique_ptr<DbQuery> qrySc2Km;
    std::unique_ptr<DbQuery> qrySc2Fz;
    QString Sc2ZtName;
    QString Sc2DbName;  // empty while no usable set is chosen
    int Sc2BeginYear = 0;
    int Sc2BeginMonth = 0;
    QString Sc2KmTable;
    Sc2Kms::FzFilter Sc2FzFilter;  // Sc2FzBhFilter, Sc2FzUseFilter and the account's code
    bool Sc2KmSelected = false;

    // How many sets the chooser offers.
    int ChooserRows() const;
    // Whether the item part (its panel and grid) is shown.
    bool ItemPartShown() const;

public Q_SLOTS:
    void lstZTClick();
    void rdoGrpKmModeClick();
    void rdoGrpKmUseFzClick();
    void StringGrid1Click();
    void rdoGrpFzLBClick();
    void rdoGrpFzUseOrNotClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void WireForm();
    Sc2Kms::KmMode KmMode() const;
    Sc2Kms::KmUse KmUse() const;
    void BuildSc2FzFilter();
    bool OpenSc2KmQuery();
    bool OpenSc2FzQuery();
    void InitSc2KmGrid();
    void InitSc2FzGrid();
    void ClearSc2KmGrid();
    void ClearSc2FzGrid();
    void FillSc2KmGrid();
    void FillSc2FzGrid();
    // Opens `sql` with `params` on the chosen set into `qry`; without a usable set the query is
    // let go (the grid shows its heads), and a query that fails says so with `failed`.
    bool OpenList(std::unique_ptr<DbQuery>& qry, const QString& sql, const QVariantList& params,
                  const QString& failed);
    // The account list anew, no account selected; the item list anew.
    void ReloadAccounts();
    void ReloadItems();
    void ShowItemPart(bool shown);
};
