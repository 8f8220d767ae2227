#pragma once
// The help window: one read-only text area, always filling the window, that shows the text of
// one help topic (HelpTopics.h).  It is created by the first help button that finds none and then
// reused by every opener; closing it only hides it.  The windows that free it when they close
// call FreeHelp.

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;

class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget* owner = nullptr);

    QPlainTextEdit* Memo1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
};

// The topic the window shows next; every opener sets it before showing the window.
extern int HelpTopic;
// The window's title for a topic without a title of its own.
extern const QString kHelpCaption;
// The help window, or null.
extern QPointer<TfrmHelp> frmHelp;

// Creates the window when there is none, sets HelpTopic and fills the window (not shown).
TfrmHelp* PrepareHelp(int topic);
// PrepareHelp, then shows the window modally.
void ShowHelp(int topic);
// Frees the window; the next opener creates it again.
void FreeHelp();
