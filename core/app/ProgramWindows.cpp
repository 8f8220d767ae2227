#include "core/app/ProgramWindows.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "core/app/MyLogin.h"
#include "core/app/MyMain.h"

namespace {

// Ends the program's message loop once no window of the program is left in view, whichever
// closed last.  Qt ends it only when the last window of no parent's closes: where the main window
// went first (a compositor's close), the working window that closes last would leave the program
// running with no window, and a second copy would start beside it.
class LastWindowWatch final : public QObject {
public:
    explicit LastWindowWatch(QApplication& app) : app_(app) { app.installEventFilter(this); }
    ~LastWindowWatch() override { app_.removeEventFilter(this); }
    LastWindowWatch(const LastWindowWatch&) = delete;
    LastWindowWatch& operator=(const LastWindowWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous() && IsFramed(watched)) {
            // Once the events of the moment have run: a window closing as another is shown (the
            // login giving way to the main window) leaves one in view.
            QTimer::singleShot(0, this, [this] {
                if (!AnyInView()) {
                    app_.quit();
                }
            });
        }
        return false;
    }

private:
    static bool IsFramed(const QObject* object) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget == nullptr || !widget->isWindow()) {
            return false;
        }
        const Qt::WindowType type = widget->windowType();
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
    }
    static bool AnyInView() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
            return IsFramed(window) && window->isVisible();
        });
    }

    QApplication& app_;
};

}  // namespace

ProgramWindows::ProgramWindows(QApplication& app, std::function<void()> moveOldFilesToSubDirs,
                               std::function<bool()> upgradeData)
    : app_(app),
      moveOldFilesToSubDirs_(std::move(moveOldFilesToSubDirs)),
      upgradeData_(std::move(upgradeData)) {}

ProgramWindows::~ProgramWindows() {
    FreeWindows();
}

void ProgramWindows::MoveOldFilesToSubDirs() {
    if (moveOldFilesToSubDirs_) {
        moveOldFilesToSubDirs_();
    }
}

bool ProgramWindows::UpgradeData() {
    return upgradeData_ ? upgradeData_() : true;
}

void ProgramWindows::CreateWindows() {
    login_ = std::make_unique<TfrmLogin>();
    login_->installEventFilter(this);
}

bool ProgramWindows::eventFilter(QObject* watched, QEvent* event) {
    if (login_ && watched == login_.get() && event->type() == QEvent::Paint) {
        login_->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &ProgramWindows::BuildMainWindow);
    }
    return QObject::eventFilter(watched, event);
}

void ProgramWindows::BuildMainWindow() {
    if (!main_) {
        main_ = std::make_unique<TfrmMain>();
    }
}

void ProgramWindows::ShowLogin() {
    login_->exec();
    BuildMainWindow();
}

void ProgramWindows::FreeWindows() {
    main_.reset();
    login_.reset();
}

void ProgramWindows::ShowMainWindow() {
    BuildMainWindow();
    login_->hide();
    main_->show();
}

int ProgramWindows::RunMessageLoop() {
    login_.reset();
    QApplication::setQuitOnLastWindowClosed(true);
    const LastWindowWatch lastWindow(app_);
    const int status = app_.exec();
    main_.reset();
    return status;
}
