#include "core/platform/QtKeyboardLayout.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr Qt::InputMethodHints kLatinHints = Qt::ImhLatinOnly | Qt::ImhPreferLatin;

// The input-method framework a module list names; Qt's own platform modules ("compose", the
// Wayland text-input protocol) are not Chinese input methods.
QString FrameworkOf(const QString& modules) {
    for (const QString& entry : modules.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.trimmed().toLower();
        if (!name.isEmpty() && name != u"compose" && name != u"wayland" && name != u"none" &&
            name != u"xim") {
            return name;
        }
    }
    return QString();
}

}  // namespace

QStringList QtKeyboardLayout::LayoutsOf(const QString& qtImModule, const QString& xModifiers) {
    QString framework = FrameworkOf(qtImModule);
    if (framework.isEmpty()) {
        const qsizetype at = xModifiers.indexOf(QStringLiteral("@im="));
        if (at >= 0) {
            framework = FrameworkOf(xModifiers.mid(at + 4).section(u'@', 0, 0));
        }
    }
    QStringList layouts{QString()};
    if (!framework.isEmpty()) {
        layouts << QStringLiteral("中文输入法(%1)").arg(framework);
    }
    return layouts;
}

QStringList QtKeyboardLayout::Layouts() {
    QString modules = qEnvironmentVariable("QT_IM_MODULES");
    if (modules.isEmpty()) {
        modules = qEnvironmentVariable("QT_IM_MODULE");
    }
    return LayoutsOf(modules, qEnvironmentVariable("XMODIFIERS"));
}

void QtKeyboardLayout::Activate(int index, QObject* field) {
    QWidget* widget = field ? qobject_cast<QWidget*>(field) : QApplication::focusWidget();
    if (!widget || index < 0) {
        return;
    }
    const Qt::InputMethodHints hints = widget->inputMethodHints();
    const Qt::InputMethodHints wanted = index == 0 ? (hints | kLatinHints) : (hints & ~kLatinHints);
    if (wanted == hints) {
        return;
    }
    widget->setInputMethodHints(wanted);  // tells the input method at once when focused
}
