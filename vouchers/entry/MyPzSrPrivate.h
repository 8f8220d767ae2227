#pragma once
// What the parts of the voucher entry window share (MyPzSr.cpp the wiring, MyPzSrLayout.cpp the
// layout, MyPzSrGridKeys.cpp the grid's keys and editor, MyPzSrMenu.cpp the 其他快捷 menu and
// the dialogs it opens).  Private to those files.

#include <deque>
#include <functional>
#include <memory>

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QStyledItemDelegate>

class TfrmPzSr;

namespace PzSrWindow {

inline const QString kNoSet = QStringLiteral("请先选择一个账套！");
inline const QString kBrowseHint = QStringLiteral(
    "若要输入新的　凭证，需要先点击【新增一笔】按钮。\n\n若要修改、删除凭证，需要先输入：年、月、凭证号，\n　　　　　　　　　　再点击【修改本笔】或【删除本笔】按钮。");
inline const QString kSaveAsk = QStringLiteral("你可能修改了数据,要保存吗?");

// The grid's columns: the line's cells (VoucherLine), of which 1 to 5 are shown.
constexpr int kGridCols = 25;

inline bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A modifier key pressed alone (the first key of a shortcut such as Alt+A).
inline bool IsModifierKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// The keys whose release moves the focus between the header fields.
inline bool IsHeaderMoveKey(int key) {
    return IsEnter(key) || key == Qt::Key_Down || key == Qt::Key_Up;
}

// A header field's number (0 for text that is none).
inline int HeaderInt(const QString& text) {
    return text.trimmed().toInt();
}

}  // namespace PzSrWindow

// The grid's cells: amounts drawn "%12.2n", titles and line numbers centred; the editor that is
// always open on the current cell while editing hands every key to the window first.
class PzGridDelegate final : public QStyledItemDelegate {
public:
    PzGridDelegate(TfrmPzSr* window, QObject* parent)
        : QStyledItemDelegate(parent), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The document is written as the text changes (StringGrid1SetEditText).
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editor's key press, handed to the window's key handlers first; true when used up.
    bool EditorKeyPress(QLineEdit* editor, QKeyEvent* key);

    TfrmPzSr* window_;
};
