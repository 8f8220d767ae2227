#pragma once
// The pictures of the main window, drawn by the program: the header background, the rounded
// button behind each category label, the six category icons, the two flow arrows and the
// decorative computer mouse shown before a category is chosen.

#include <QPixmap>

// Header background (designed 777 x 81; the window stretches it to its width).
QPixmap HeaderPicture(QSize size = QSize(777, 81));

// Rounded blue button behind a category label (95 x 50).
QPixmap CategoryButtonPicture(QSize size = QSize(95, 50));

// Icon of a category's commands, 50 x 50; `index` is the category number - 1: 0 a boxed
// software package, 1 a laptop, 2 a pen on a tablet, 3 an open book, 4 an open notebook,
// 5 a landscape photograph.
QPixmap CategoryIconPicture(int index);
inline constexpr int kCategoryIconCount = 6;

// Flow arrow, 65 x 25: picture 0 points right, picture 1 left.
QPixmap ArrowPicture(int picture);

// Decorative computer mouse inside the icon frame until a category is chosen.
QPixmap MousePicture(QSize size);
