#pragma once
// A drop-down list as wide as its field.  Qt widens a combo box's list to its longest entry and
// shortens an entry that is still too long in its middle, keeping its end in view; some lists
// keep the end of each entry out of sight on purpose (the reserved-items dialog ends each
// account with 100 blanks and its attribute number), and there the list must keep the field's
// width and cut an entry at its right edge, with no sideways scroll bar to bring the end into
// view.

class QComboBox;

// From now on, every time the list of `combo` opens it is exactly as wide as `combo`, starts at
// its left edge and cuts its entries at the right edge.
void KeepComboListWidth(QComboBox* combo);
