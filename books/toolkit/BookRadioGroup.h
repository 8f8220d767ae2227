#pragma once
// A radio group of the book windows: captions laid out in a number of columns, one of them
// chosen, read and set by its index as the design's radio groups are (ItemIndex), with a signal
// when the operator clicks one.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class BookRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // The captions in order (index 0 first), filled into `columns` columns row by row; none
    // chosen.
    BookRadioGroup(const QStringList& captions, int columns, QWidget* parent = nullptr);

    int ItemIndex() const;         // -1 while none is chosen
    void SetItemIndex(int index);  // without a click
    void ClickItem(int index);     // as the operator clicks

Q_SIGNALS:
    void Clicked();

private:
    QButtonGroup* buttons_;
};
