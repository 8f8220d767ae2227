#pragma once
// A panel's size and place inside its host (core/base/KeyWindowUi.h): the one piece that decides
// them, as the desktop decides a window's on the screen.
//
// The panel's frame (the title bar and border drawn around the dialog) holds the dialog at
// `margins` from its corner and is as large as the dialog with them.  The dialog is sized as a
// window is: by its own code, else by its contents as it is shown (a message box sizes itself
// then), never smaller than its layout's least size (a section it shows grows it, as a window
// grows; it shrinks by its own code); the frame follows it.  The panel lies where the dialog asked
// to be on the screen, or over the middle of the host, always inside the host.
//
// A host too small for the panel is asked for the room it lacks while the panel is shown, up to
// the screen's area (moved to lie whole on the screen), unless the desktop holds its size
// (maximised, full screen).  What the host has is read back from the window system, which may
// refuse the room (a tiling desktop keeps a window in its tile): the panel fits what the host has,
// shrunk to its least size, else with its contents in a scroll area (FitWindowToArea) so that all
// of it can be reached; given more room later, it takes its own size back.  When the panel closes
// the host gets its least and largest sizes back, and the size and place lent it only where they
// are still what was lent (the operator maximised the host or sized it meanwhile: theirs stay).

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <memory>
#include <optional>

class QDialog;
class QWidget;

class PanelPlace final : public QObject {
public:
    // `frame` is the panel's frame, a child of its host; `dialog` lies in it at `margins`.
    PanelPlace(QWidget* frame, QDialog* dialog, const QMargins& margins);
    ~PanelPlace() override;
    PanelPlace(const PanelPlace&) = delete;
    PanelPlace& operator=(const PanelPlace&) = delete;

    // The dialog has just been taken into the frame: where it asked to be on the screen (its
    // position, when its code placed it) is noted, and the host's size, place and limits to give
    // back.
    void Take(bool placedByItsCode);
    // The dialog is shown, at the size it took as it was shown: the host is asked for the room
    // the panel needs, the panel fits what the host has and is placed.
    void Shown();
    // The frame's place for `place` wanted (a drag by its title bar): kept inside the host.
    QPoint Within(QPoint place) const;
    // The panel closes (the dialog given back to its owner): the host gets back its limits, and
    // the size and place lent it that the operator has not changed since; the dialog its own size.
    void Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ServerAnswers;

    QWidget* Host() const;
    QSize ScreenRoom() const;
    QSize Room() const;
    void Answered();
    QSize Least() const;
    bool Wrapped() const;
    void Watch();
    void Fit();
    void FollowLayout();
    void Arrange();
    void Lend();
    void FitInto(const QSize& room);
    void ResizeDialog(const QSize& size);
    void Place();

    QPointer<QWidget> frame_;
    QPointer<QDialog> dialog_;
    QMargins margins_;
    std::optional<QPoint> asked_;  // the place on the screen it asked for
    bool shown_ = false;
    bool fitting_ = false;  // the dialog being sized to the room here, not by its own code
    bool fitted_ = false;   // the dialog is smaller than its own size for the room
    QSize wanted_;          // the dialog's own size, as a window of its own would have it
    // The host as it was: what is given back.
    bool held_ = false;
    QSize hostSize_;
    QPoint hostPos_;
    QSize hostMin_;
    QSize hostMax_;
    Qt::WindowStates hostState_;
    std::optional<QSize> lent_;      // the size the host was asked to take for the panel
    std::optional<QPoint> movedTo_;  // the place the host was moved to for it
    std::unique_ptr<ServerAnswers> answers_;
};
