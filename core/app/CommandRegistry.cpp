/*
 * Keeps a process-wide table from window class names to the functions that build the windows, and
 * runs commands through it. RunCommandWindow finds the entry, creates and prepares the window,
 * runs it and returns the entry's result. The picker release and the demo factory are single slots
 * whose setters return the previous value, so a caller can put it back.
 */
#include "core/app/CommandRegistry.h"

#include <map>

#include <QDialog>

#include "core/app/CommandPlaceholder.h"
#include "core/base/KeyWindowUi.h"

namespace {

// Names that differ only in case are the same key.
struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};

std::map<QString, CommandWindowEntry, CaseInsensitiveLess>& Entries() {
    static std::map<QString, CommandWindowEntry, CaseInsensitiveLess> entries;
    return entries;
}

std::function<void()>& PickerRelease() {
    static std::function<void()> release;
    return release;
}

DemoWindowFactory& DemoFactory() {
    static DemoWindowFactory factory;
    return factory;
}

}  // namespace

void RegisterCommandWindow(const QString& windowClass, CommandWindowEntry entry) {
    Entries()[windowClass] = std::move(entry);
}

void UnregisterCommandWindow(const QString& windowClass) {
    Entries().erase(windowClass);
}

// An entry without a create function counts as not registered. The pointer stays valid until the
// entry is removed.
const CommandWindowEntry* FindCommandWindow(const QString& windowClass) {
    const auto found = Entries().find(windowClass);
    if (found == Entries().end() || !found->second.create) {
        return nullptr;
    }
    return &found->second;
}

// `opened` may be null; it stays false for the placeholder and when create returns no window,
// which tells these cases from an empty result.
std::any RunCommandWindow(const QString& windowClass, const std::any& request,
                          const QString& caption, bool* opened) {
    if (opened) {
        *opened = false;
    }
    const CommandWindowEntry* entry = FindCommandWindow(windowClass);
    if (!entry) {
        CommandPlaceholder placeholder(caption, windowClass);
        KeyWindow::Run(placeholder);
        return {};
    }
    std::unique_ptr<QDialog> window = entry->create(request);
    if (!window) {
        return {};
    }
    if (entry->prepare) {
        entry->prepare(*window);
    }
    if (opened) {
        *opened = true;
    }
    KeyWindow::Run(*window);
    // `entry` is used again after the window has run, so it must not be unregistered while the
    // window is open.
    return entry->result ? entry->result(*window) : std::any{};
}

std::function<void()> SetPickerRelease(std::function<void()> release) {
    std::function<void()> previous = std::move(PickerRelease());
    PickerRelease() = std::move(release);
    return previous;
}

void ReleasePickers() {
    // Calling an empty std::function would throw.
    if (PickerRelease()) {
        PickerRelease()();
    }
}

DemoWindowFactory SetDemoWindowFactory(DemoWindowFactory factory) {
    DemoWindowFactory previous = std::move(DemoFactory());
    DemoFactory() = std::move(factory);
    return previous;
}

// Refers to the slot itself, so it follows later changes.
const DemoWindowFactory& DemoWindowFactoryInstalled() {
    return DemoFactory();
}
