#pragma once
// The demonstration's primitives on the real windows: each action of a lesson (DemoLessons.h)
// performed on the control it names, found by the object name of its top-level window and its
// component name; and the answers a step asks of the windows (DemoWorld).  A window or control
// that is not there raises DemoStepError, which ends the lesson through the failure message.
//
// Message boxes: while a lesson runs, an auto-answerer of the message service lets every box show
// and counts it; "confirm the box" closes the box that is up with its default answer, or, where
// the handler answered without drawing a box (the tests' recorder), takes the counted box as
// confirmed; with no box at all the step is repeated at the next tick.

#include <stdexcept>

#include <QString>
#include <QStringList>

#include "core/base/MessageService.h"
#include "demo/DemoLessons.h"

class QWidget;

struct DemoStepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DemoPrimitives final : public DemoWorld {
public:
    DemoPrimitives() = default;
    ~DemoPrimitives() override;

    // The shown top-level window of that object name; nullptr when none.
    static QWidget* FindWindow(const QString& name);

    // Performs one action; false when it is a confirmation and no box is up yet.  Throws
    // DemoStepError when its window or control is missing or is not of a kind it acts on.
    bool Perform(const DemoAction& action);

    // The counting auto-answerer: installed at a lesson start, removed when the lesson stops,
    // ends or fails (the answerer it replaced comes back).
    void InstallAnswerer();
    void RemoveAnswerer();
    bool AnswererInstalled() const { return installed_; }
    // The texts of the boxes counted since the answerer was installed.
    const QStringList& BoxTexts() const { return texts_; }

    // DemoWorld
    int GridRowOf(const QString& window, const QString& control, int col,
                  const QString& text) override;
    int RowCount(const QString& window, const QString& control) override;
    int ItemIndex(const QString& window, const QString& control) override;
    int ItemCount(const QString& window, const QString& control) override;
    int ListRowOf(const QString& window, const QString& control, int chars,
                  const QString& text) override;
    bool Enabled(const QString& window, const QString& control) override;
    bool Visible(const QString& window, const QString& control) override;
    bool Active(const QString& window) override;
    DemoZt FindZt() override;
    bool ZtHasFz(const DemoZt& zt, const QString& name, int kindIndex) override;
    bool ZtHasKm(const DemoZt& zt, const QString& code, bool withAttribute) override;
    QString CellText(const QString& window, const QString& control, int col, int row) override;
    bool BoxUp() override;

    // Moves the pointer onto the centre of `control` and gives it its enter event.
    static void PointerTo(QWidget* control);

private:
    QWidget* Window(const QString& name) const;
    QWidget* Control(const QString& window, const QString& control) const;
    bool ConfirmBox();
    // The actions on a window's published workbook session.
    void PerformOnSession(const DemoAction& action);
    void PerformOnClick(const DemoAction& action);
    void PerformOnList(const DemoAction& action);
    void PerformOnGrid(const DemoAction& action);

    bool installed_ = false;
    MessageAutoAnswerer previous_;
    QStringList texts_;
    int consumed_ = 0;  // counted boxes already confirmed
};
