#pragma once
// The help window: one read-only text area, always filling the window, that shows the text of
// one help topic (HelpTopics.h).  It is created by the first help button that finds none and then
// reused by every opener; closing it only hides it.  The windows that free it when they close
// call FreeHelp.  This unit keeps the one window (KeptWindow.h).

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelp(QWidget* owner = nullptr);

    // The topic shown at the next showing.
    void SetTopic(int topic) { topic_ = topic; }
    int Topic() const { return topic_; }

    QPlainTextEdit* Memo1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();

    int topic_ = 0;
};

// The window's title for a topic without a title of its own.
inline const QString kHelpCaption = QStringLiteral("帮助");

// The help window kept between openings, or null.
TfrmHelp* KeptHelp();
// Creates the window when there is none and sets its topic (not shown).
TfrmHelp* PrepareHelp(int topic);
// PrepareHelp, then shows the window as a panel of the window the operator works in
// (KeyWindow::Run); only working windows open it.
void ShowHelp(int topic);
// Frees the window; the next opener creates it again.
void FreeHelp();
