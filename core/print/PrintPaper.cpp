#include "core/print/PrintPaper.h"

#include "core/base/MyIniFile.h"
#include "core/print/MyPrintUtils.h"

namespace {

// The printer's sheet to the nearest millimetre: a sheet measured in the printer's dots is a hair
// short of its size or over it (A4 at 300 dpi is 209.97 x 296.99 mm), and cutting the fraction
// off would show A4 as 209 x 296.
void ReadSheetSize(PrintPaperFields* fields) {
    fields->height = QString::number(qRound(GetPhysPageSize(3, true)));
    fields->width = QString::number(qRound(GetPhysPageSize(3, false)));
}

}  // namespace

const QStringList& PrintZoomList() {
    static const QStringList list = {
        QStringLiteral("100"), QStringLiteral("70"),  QStringLiteral("80"),
        QStringLiteral("90"),  QStringLiteral("110"), QStringLiteral("120"),
        QStringLiteral("130"), QStringLiteral("140"), QStringLiteral("150")};
    return list;
}

int ZoomPercentOfIndex(int index) {
    return index >= 0 && index < PrintZoomList().size() ? PrintZoomList().at(index).toInt() : 100;
}

QString OrientTextOfKey(const QString& key) {
    return key == QLatin1String("0") ? kLandscapeText : kPortraitText;
}

QString OrientKeyOfText(const QString& text) {
    return text == kLandscapeText ? QStringLiteral("0") : QStringLiteral("1");
}

PrintPaperFields ReadPrintPaper(const QString& iniName, const QString& section) {
    PrintPaperFields f;
    f.paper = IniReadString(iniName, section, QStringLiteral("Paper"), QStringLiteral("A4"));
    const QString orient =
        IniReadString(iniName, section, QStringLiteral("Orient"), QStringLiteral("1"));
    f.orient = OrientTextOfKey(orient);
    if (PrinterInstalled(false)) {
        (void)SetPaperAndOrientation(f.paper, orient == QLatin1String("0") ? 0 : 1, 100, 100);
        ReadSheetSize(&f);
    }
    return f;
}

PrintPaperFields PrinterPaper() {
    PrintPaperFields f;
    f.paper = GetPaperName();
    ReadSheetSize(&f);
    f.orient = GetPaperOrientation() == 0 ? kLandscapeText : kPortraitText;
    return f;
}

PrintPaperFields ResetPrintPaper() {
    (void)SetPaperAndOrientation(QStringLiteral("A4"), 1, 100, 100);
    return PrintPaperFields();
}

QString IniWholeNumber(const QString& iniName, const QString& section, const QString& key,
                       const QString& defaultValue) {
    const QString value = IniReadString(iniName, section, key, defaultValue);
    bool ok = false;
    value.toInt(&ok);
    return ok ? value : defaultValue;
}

int IniZoomIndex(const QString& iniName, const QString& section) {
    bool ok = false;
    const int index =
        IniReadString(iniName, section, QStringLiteral("Zoom"), QStringLiteral("0")).toInt(&ok);
    return ok && index >= 0 && index < PrintZoomList().size() ? index : 0;
}
