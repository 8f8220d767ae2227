#pragma once
// Qt's print dialog as the print settings windows show it (打印机属性): a panel of the window the
// operator works in (KeyWindow::Run), and the file it prints into, when the operator browses for
// one, chosen in the program's file dialog (core/base/FileDialogs.h), never in the one Qt's dialog
// opens of its own (a window of the desktop's own, in the desktop's language and look).

class QPrintDialog;

// Runs `dialog` as KeyWindow::Run does and gives its result (QDialog::Accepted when the operator
// accepted the settings, which Qt's dialog then sets on its printer).
int RunPrintDialog(QPrintDialog& dialog);
