#pragma once
// The account-set choosers shared by the command windows (FillZtComboBox, FillZtListBox,
// FillZtCheckListBox; ZtDbExists in ZtChooserCore.h): a window that works on the books of an
// account set fills its combo, list or check-list box with the names of the sets of ztGL and
// keeps the query in a member of its own (qryZtList), from which it later takes the chosen set's
// row (dbname, start and bookkeeping months, company).  The launcher shows a window with the
// account-set test only when that query holds a row.  Rules and messages: ZtChooserCore.h.
//
// A check-list box is a QListWidget whose items carry check boxes.

#include <memory>

#include "core/app/ZtChooserCore.h"
#include "core/db/DbQuery.h"

class QComboBox;
class QListWidget;

// Each routine: empties the control, releases the query the variable held, opens the sets to
// offer (hidden sets never, paused sets only when `includePaused`; by xh, then ID) into it and
// adds one item per row, the row's name as stored; no item is selected.  True when at least one
// set was listed.  Otherwise false after a message: the no-account-set message when the query
// holds no row, or an error naming the reason when cwSys.mdb could not be read (the query then
// stays closed in the variable).
bool FillZtComboBox(std::unique_ptr<DbQuery>& qry, QComboBox* combo, bool includePaused);
bool FillZtListBox(std::unique_ptr<DbQuery>& qry, QListWidget* list, bool includePaused);
bool FillZtCheckListBox(std::unique_ptr<DbQuery>& qry, QListWidget* list, bool includePaused);
