/*
 * Carries the print settings between the ini section, the window's plain fields and the numbers a
 * run works with. Loading starts from the defaults of a fresh PrintZBSetFields and lays the stored
 * keys over them; saving writes the same keys back. The margins and row count stay text until
 * MakeZbPrintSettings converts them, and it reports no errors. CheckPrintZBRange and
 * CheckPrintZBSetField therefore have to pass first.
 */
#include "books/ledgerprint/PrintZBSetCore.h"

#include <QFileInfo>

#include "books/ledgerprint/MyPrintZB2.h"
#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"

namespace {

// Text that is no whole number, or one too large for an int, gives 0 without any signal to the
// caller.
int Whole(const QString& text) {
    return text.trimmed().toInt();
}

}  // namespace

PrintZBSetFields PrintZBSetOnShow(const QString& iniName) {
    PrintZBSetFields f;
    // Leaving here also skips ReadPrintPaper, so without an ini file the paper fields stay as
    // constructed.
    if (!QFileInfo(iniName).isFile()) {
        return f;
    }
    f.paper = ReadPrintPaper(iniName, kPrintZbSection);
    // The field's own initial value is passed as the fallback, which keeps the defaults in the
    // struct alone.
    f.left = IniWholeNumber(iniName, kPrintZbSection, QStringLiteral("Left"), f.left);
    f.top = IniWholeNumber(iniName, kPrintZbSection, QStringLiteral("Top"), f.top);
    f.lnsPerPg = IniWholeNumber(iniName, kPrintZbSection, QStringLiteral("LnsPerPg"), f.lnsPerPg);
    const auto on = [&](const char* key, const char* defaultValue) {
        return IniReadString(iniName, kPrintZbSection, QString::fromLatin1(key),
                             QString::fromLatin1(defaultValue)) != QLatin1String("0");
    };
    f.addTo12LJ = on("AddTo12LJ", "1");
    f.zzHz = on("ZZHz", "1");
    f.pause = on("Pause", "1");
    f.centerW = on("Center_W", "1");
    f.centerH = on("Center_H", "0");
    f.zoomIndex = IniZoomIndex(iniName, kPrintZbSection);
    return f;
}

PrintZBSetFields PrintZBSetReset() {
    PrintZBSetFields f;
    f.paper = ResetPrintPaper();
    return f;
}

bool SavePrintZbSection(const QString& iniName, const PrintZBSetFields& f, QString* error) {
    error->clear();
    // The reason was cleared above, so false with an empty reason tells the caller that the file
    // does not exist.
    if (!QFileInfo(iniName).isFile()) {
        return false;
    }
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The zoom is stored as a list index, not a percentage, so reordering the zoom list would
    // change what saved settings mean.
    const std::pair<const char*, QString> keys[] = {
        {"Paper", f.paper.paper},
        {"Orient", OrientKeyOfText(f.paper.orient)},
        {"Left", f.left},
        {"Top", f.top},
        {"LnsPerPg", f.lnsPerPg},
        {"Zoom", QString::number(f.zoomIndex)},
        {"AddTo12LJ", flag(f.addTo12LJ)},
        {"ZZHz", flag(f.zzHz)},
        {"Pause", flag(f.pause)},
        {"Center_W", flag(f.centerW)},
        {"Center_H", flag(f.centerH)},
    };
    for (const auto& [key, value] : keys) {
        // The first failed write ends the loop; the keys after it are not attempted.
        if (!IniWriteString(iniName, kPrintZbSection, QString::fromLatin1(key), value, error)) {
            return false;
        }
    }
    return true;
}

bool CheckPrintZBSetField(PrintZBSetField field, const QString& text, const QString& month1) {
    switch (field) {
        case PrintZBSetField::Year:
            return CheckStrLenRange(QStringLiteral("年"), text, 4, 4, kSilentCaption,
                                    kSilentCaption);
        case PrintZBSetField::Month1:
            return CheckNumRange(QStringLiteral("起始月"), text, 1, 12);
        case PrintZBSetField::Month2:
            // Never before the first month: a run from a later month to an earlier one prints
            // nothing.
            return CheckNumRange(QStringLiteral("终止月"), text, Whole(month1), 12);
        case PrintZBSetField::LnsPerPg:
            return CheckNumRange(QStringLiteral("每页行数"), text, 5, 99);
        case PrintZBSetField::Left:
            return CheckNumRange(QStringLiteral("左边边距"), text, 0, 100);
        case PrintZBSetField::Top:
            return CheckNumRange(QStringLiteral("上边边距"), text, 0, 100);
    }
    return false;
}

bool CheckPrintZBRange(const QString& year, const QString& month1, const QString& month2,
                       const QString& lnsPerPg) {
    // Text of spaces alone counts as empty. The margins are not asked for, since centring can make
    // them unused.
    for (const QString* text : {&year, &month1, &month2, &lnsPerPg}) {
        if (text->trimmed().isEmpty()) {
            ShowInformation(kPrintRangeMsg);
            return false;
        }
    }
    return true;
}

ZbPrintSettings MakeZbPrintSettings(const LedgerPrintRequest& request, const QString& year,
                                    const QString& month1, const QString& month2,
                                    const PrintZBSetFields& f) {
    ZbPrintSettings s;
    s.dbName = request.dbName;
    s.ztName = request.ztName;
    s.dwmc = request.dwmc;
    s.kind = request.kind;
    s.year = Whole(year);
    s.month1 = Whole(month1);
    s.month2 = Whole(month2);
    // Zoom acts only through the font size. Column widths and line heights are measured from that
    // font, so the whole table scales with it.
    s.fontSize = ZbFontSizeOfZoom(ZoomPercentOfIndex(f.zoomIndex));
    s.leftMm = Whole(f.left);
    s.topMm = Whole(f.top);
    s.lnsPerPg = Whole(f.lnsPerPg);
    s.centerW = f.centerW;
    s.centerH = f.centerH;
    s.pause = f.pause;
    s.zzHz = f.zzHz;
    s.addTo12LJ = f.addTo12LJ;
    return s;
}
