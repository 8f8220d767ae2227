#pragma once
// A group of radio buttons whose answer is the index of the chosen item, laid out in a given
// number of columns, as the book windows offer their display modes and use filters.  Each button
// is named after the group ("rdoGrpKmMode_0", ...) once the group has its name, so that the tests
// and the demonstration can find it; ClickItem chooses an item as the operator's click does.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class BookRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    BookRadioGroup(const QStringList& items, int columns, QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);  // without a click
    void ClickItem(int index);     // as the operator clicks
Q_SIGNALS:
    void Clicked();

private:
    QButtonGroup* buttons_;
};
