#pragma once
// A window whose list takes action on a click of an entry (the set lists of the books and
// analysis windows, and the like) takes it on every click, the entry already chosen included:
// after a new period or level the operator clicks the chosen set again to see it.  A click is a
// press and a release of the left button on the same entry of the list, whatever Qt makes of
// them: Qt folds the second of two clicks in quick succession into a double click, which emits
// no clicked(), and a list that acts on a change of its selection never hears a click on the
// entry already selected.
//
// The action runs when the release comes, after the press has made the entry current and
// selected it (with Ctrl, a press may take the selection away: the entry stays current).  Keys
// are not watched: Enter is ListEnterClicks' (books) or the window's own.

#include <functional>

class QListWidget;
class QObject;

// Calls `click` on every click on an entry of `list`, for as long as `list` lives.
void OnEveryListClick(QListWidget* list, std::function<void()> click);
// For a list that acts on a change of its selection (which a click on another entry makes, at
// its press): calls `click` on a click on the entry that was current and selected already when
// it was pressed, which changes nothing.
void OnClickOfTheChosenEntry(QListWidget* list, std::function<void()> click);
