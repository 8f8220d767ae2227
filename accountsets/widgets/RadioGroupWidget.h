#pragma once
// A captioned group of radio buttons laid out in columns, whose answer is the index of the chosen
// item (-1 for none), as the master-data editors ask for a category, a side or an attribute.
// The buttons are named after the group ("rdoGrpLB_0", "rdoGrpLB_1", ...) so that the
// demonstration and the tests can click them.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class RadioGroupWidget : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroupWidget(QWidget* parent = nullptr);

    // Replaces the items; none is chosen afterwards.
    void SetItems(const QStringList& items, int columns);
    int Count() const;
    QRadioButton* Button(int index) const;

    // The chosen item, -1 for none.
    int ItemIndex() const;
    // Chooses item `index` (-1 or an index outside the items: none) without emitting clicked.
    void SetItemIndex(int index);

Q_SIGNALS:
    // The operator chose an item.
    void clicked();
    // The focus came into the group.
    void entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* buttons_ = nullptr;
    QList<QRadioButton*> items_;
};
