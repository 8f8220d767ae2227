#include "core/base/HeldKeysUi.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <xcb/xcb.h>
// The XKB header names a field of its own `explicit`, a word of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace {

// The window system's clock of `event`: 32 bits of milliseconds, which wrap; 0 for an event the
// program made.
quint32 TimeOf(const QKeyEvent& event) {
    return static_cast<quint32>(event.timestamp());
}

// The repeats of held keys as the X server tells them, once it has been asked to send a held key's
// repeats as presses alone (XKB's detectable auto-repeat): a press of a key that is down repeats
// it.  Watched as the events come from the server, before Qt reads them and whatever the program
// then does with the key events (some wait, some are dropped), so that each key's state is the
// server's.
class ServerRepeats final : public QAbstractNativeEventFilter {
public:
    // Asks the X server of the program's connection; nullptr where it has none or refuses.
    static ServerRepeats* Ask() {
        auto* x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) {
            return nullptr;
        }
        free(xcb_xkb_use_extension_reply(connection, xcb_xkb_use_extension(connection, 1, 0),
                                         nullptr));
        constexpr uint32_t kFlag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
            connection,
            xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, kFlag, kFlag, 0, 0, 0),
            nullptr);
        const bool granted = reply != nullptr && (reply->value & kFlag) != 0;
        free(reply);
        return granted ? new ServerRepeats : nullptr;
    }

    // Whether the press of key `code` at `time` repeated a key held down.
    bool Repeats(quint32 code, quint32 time) const {
        return std::find(repeats_.begin(), repeats_.end(), Press{code, time}) != repeats_.end();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != QByteArrayLiteral("xcb_generic_event_t")) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) {
            return false;
        }
        // A release has the press's layout.
        auto* key = static_cast<xcb_key_press_event_t*>(message);
        Down& down = down_[key->detail];
        if (kind == XCB_KEY_RELEASE) {
            down.down = false;
            // Qt takes a release followed by a press of the key at the same moment for a repeat
            // (so it is where the server sends the repeats as pairs), and so would drop a key
            // typed twice at once (a button's Space): the release is told a moment earlier.
            --key->time;
            return false;
        }
        // A key whose release went to another program, the keyboard having left meanwhile, is
        // pressed anew once it has been still for longer than a held key ever is between two of
        // its presses.
        if (down.down && key->time - down.lastPressed <= HeldKeys::kHeldStillAtMostMs) {
            repeats_[next_] = Press{key->detail, key->time};
            next_ = (next_ + 1) % repeats_.size();
        }
        down.down = true;
        down.lastPressed = key->time;
        return false;
    }

private:
    ServerRepeats() = default;

    struct Down {
        bool down = false;
        quint32 lastPressed = 0;  // the server's time of its last press
    };
    struct Press {
        quint32 code = 0;
        quint32 time = 0;
        bool operator==(const Press&) const = default;
    };

    std::array<Down, 256> down_{};  // by the key's code
    // The latest repeated presses: as many as the program can have waiting to be judged.
    std::array<Press, 512> repeats_{};
    size_t next_ = 0;
};

// What each key did last, watched on the application: a key event passes by before its receiver's
// own filters and handling have it, some several times (the widget, its parents), each time
// leaving the same record.
class Watch : public QObject {
public:
    explicit Watch(QObject* parent) : QObject(parent), server_(ServerRepeats::Ask()) {
        if (server_ != nullptr) {
            qApp->installNativeEventFilter(server_.get());
        }
    }
    ~Watch() override {
        if (server_ != nullptr) {
            qApp->removeNativeEventFilter(server_.get());
        }
    }

    bool Repeats(const QKeyEvent& press) const {
        const quint32 at = TimeOf(press);
        if (server_ != nullptr && at != 0) {
            // Qt's mark, a release and a press at one moment, is then a key typed twice at once.
            return server_->Repeats(press.nativeScanCode(), at);
        }
        if (press.isAutoRepeat()) {
            return true;
        }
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
        // Told of repeats by the server, a release ends the press that held the key down.
        key.releaseEndsARepeat =
            (server_ == nullptr && key.pressRepeated) || (at != 0 && !key.pressed);
        key.released = at;
        key.pressed = false;
    }

    QHash<int, Key> keys_;                   // by Qt's key
    std::unique_ptr<ServerRepeats> server_;  // the X server's word, where it gives it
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
