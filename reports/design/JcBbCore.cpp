/*
 * Supplies the help texts from the compiled-in resources and opens a definition workbook for the
 * operator. The panel names are the key to the help: a caption is found by the position of its
 * name, a text by a file name built from it. JcBbOpenDefinition starts the session, loads or
 * creates the workbook and then shows it, giving up at the first step that fails.
 */
#include "reports/design/JcBbCore.h"

#include <QFile>
#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"

namespace {

QString ReadText(const QString& name) {
    QFile file(QStringLiteral(":/reportdesign/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QString text = QString::fromUtf8(file.readAll());
    // Drops one final line end only: "a\n\n" becomes "a\n", so a deliberate blank line survives.
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

}  // namespace

QStringList JcBbPanelNames() {
    return {QStringLiteral("lblTotal"), QStringLiteral("lblStep"), QStringLiteral("lblUse1"),
            QStringLiteral("lblUse2"),  QStringLiteral("lblUse3"), QStringLiteral("lblUse4"),
            QStringLiteral("lblUse5"),  QStringLiteral("lblTest"), QStringLiteral("lblOther")};
}

QString JcBbPanelCaption(const QString& labelName) {
    static const QStringList captions = {
        QStringLiteral("　报表生成概述"),     QStringLiteral("　报表生成步骤"),
        QStringLiteral("　公式使用举例(一)"), QStringLiteral("　公式使用举例(二)"),
        QStringLiteral("　公式使用举例(三)"), QStringLiteral("　公式使用举例(四)"),
        QStringLiteral("　公式使用举例(五)"), QStringLiteral("　公式测试、练习"),
        QStringLiteral("　几个概念的说明")};
    const int i = JcBbPanelNames().indexOf(labelName);
    return i < 0 ? QString() : captions[i];
}

QString JcBbPanelText(const QString& labelName) {
    // Checked first, so that only a listed name ever becomes part of a resource path.
    if (!JcBbPanelNames().contains(labelName)) {
        return QString();
    }
    return ReadText(QStringLiteral("panel-") + labelName + QStringLiteral(".txt"));
}

QString JcBbCopyMemoText() {
    return ReadText(QStringLiteral("jcbbcopy-memo.txt"));
}

bool JcBbOpenDefinition(ExcelApp& app, const QString& path) {
    if (!CreateExcelApp(app, true, true)) {
        return false;
    }
    QString error;
    if (QFileInfo::exists(path)) {
        if (app.OpenWorkbook(path, &error) == nullptr) {
            ShowError(error);
            return false;
        }
    } else {
        app.AddWorkbook().AddSheet(QStringLiteral("Sheet1"));
        if (!app.SaveAs(path, &error)) {
            ShowError(error);
            return false;
        }
    }
    return app.ShowToOperator(true);
}
