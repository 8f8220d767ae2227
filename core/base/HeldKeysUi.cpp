#include "core/base/HeldKeysUi.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace {

// The window system's clock of `event`: 32 bits of milliseconds, which wrap; 0 for an event the
// program made.
quint32 TimeOf(const QKeyEvent& event) {
    return static_cast<quint32>(event.timestamp());
}

// What each key did last, watched on the application: a key event passes by before its receiver's
// own filters and handling have it, some several times (the widget, its parents), each time
// leaving the same record.
class Watch : public QObject {
public:
    explicit Watch(QObject* parent) : QObject(parent) {}

    bool Repeats(const QKeyEvent& press) const {
        if (press.isAutoRepeat()) {
            return true;
        }
        const quint32 at = TimeOf(press);
        const auto found = keys_.constFind(press.key());
        if (at == 0 || found == keys_.cend() || found->released == 0) {
            return false;
        }
        // A release later than the press (a key handed on later) wraps to far beyond the bound.
        return at - found->released <= HeldKeys::kRepeatWithinMs;
    }

    bool EndsARepeat(const QKeyEvent& release) const {
        const auto found = keys_.constFind(release.key());
        return found != keys_.cend() && found->releaseEndsARepeat;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Judged as the keys reach widgets, in the order they are delivered there: the key-move
        // piece holds some back on their way from the window and hands them on later, after
        // those typed before them.
        if (!watched->isWidgetType()) {
            return false;
        }
        switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress: {
                const auto* press = static_cast<const QKeyEvent*>(event);
                const bool repeats = Repeats(*press);
                Key& key = keys_[press->key()];
                key.pressRepeated = repeats;
                key.pressed = true;
                break;
            }
            case QEvent::KeyRelease:
                Released(*static_cast<const QKeyEvent*>(event));
                break;
            default:
                break;
        }
        return false;
    }

private:
    struct Key {
        quint32 released = 0;             // the time of its last release; 0 none, or no time
        bool pressRepeated = false;       // whether its last press repeated it
        bool pressed = false;             // whether it was pressed since its last release
        bool releaseEndsARepeat = false;  // what EndsARepeat says of its last release
    };

    // Judged where the release is first seen; the same release seen again (the same time)
    // changes nothing.
    void Released(const QKeyEvent& release) {
        const quint32 at = TimeOf(release);
        Key& key = keys_[release.key()];
        if (at != 0 && at == key.released) {
            return;
        }
        key.releaseEndsARepeat = key.pressRepeated || (at != 0 && !key.pressed);
        key.released = at;
        key.pressed = false;
    }

    QHash<int, Key> keys_;  // by Qt's key
};

QPointer<Watch>& Installed() {
    static QPointer<Watch> watch;
    return watch;
}

}  // namespace

namespace HeldKeys {

void Install(QCoreApplication& app) {
    if (Installed() != nullptr) {
        return;
    }
    auto* watch = new Watch(&app);
    app.installEventFilter(watch);
    Installed() = watch;
}

bool Repeats(const QKeyEvent& press) {
    const Watch* watch = Installed();
    return watch != nullptr ? watch->Repeats(press) : press.isAutoRepeat();
}

bool EndsARepeat(const QKeyEvent& release) {
    const Watch* watch = Installed();
    return watch != nullptr && watch->EndsARepeat(release);
}

}  // namespace HeldKeys
