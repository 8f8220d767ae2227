#pragma once
// The widgets the account-set windows (chart of accounts, opening balances, automatic vouchers,
// common summaries and their editors) build alike: named labels and buttons at fixed places, and
// finding the chosen set in the list of sets.

#include <QRect>
#include <QString>

class DbQuery;
class QLabel;
class QPushButton;
class QWidget;

namespace AccountSetWidgets {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect);

// A button that Enter in a field does not press (Enter moves between fields in these windows).
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& rect);

// Moves `sets` (rows of ztGL) to the set named `name`, names compared without surrounding
// blanks; false when there is none.
bool LocateSetByName(DbQuery& sets, const QString& name);

}  // namespace AccountSetWidgets
