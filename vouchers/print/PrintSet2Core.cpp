#include "vouchers/print/PrintSet2Core.h"

#include <QFileInfo>

#include "core/base/MessageService.h"
#include "core/base/MyCheckInput.h"
#include "core/base/MyIniFile.h"

namespace {

QString Read(const QString& ini, const QString& key, const QString& defaultValue) {
    return IniReadString(ini, kPrintPzSection, key, defaultValue);
}

QString ReadWhole(const QString& ini, const QString& key, const QString& defaultValue) {
    return IniWholeNumber(ini, kPrintPzSection, key, defaultValue);
}

void TakePaper(PrintSet2Fields* fields, const PrintPaperFields& paper) {
    fields->paper = paper.paper;
    fields->height = paper.height;
    fields->width = paper.width;
    fields->orient = paper.orient;
}

bool WholeNumber(const QString& text, int* value) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

int Whole(const QString& text) {
    return text.trimmed().toInt();
}

}  // namespace

PrintSet2Fields PrintSet2OnShow(const PrintSet2Fields& previous, const QString& iniName) {
    PrintSet2Fields f;
    f.centerW = previous.centerW;
    f.centerH = previous.centerH;
    f.merge = previous.merge;
    if (!QFileInfo(iniName).isFile()) {
        return f;
    }
    TakePaper(&f, ReadPrintPaper(iniName, kPrintPzSection));
    f.left = ReadWhole(iniName, QStringLiteral("Left"), QStringLiteral("15"));
    f.top = ReadWhole(iniName, QStringLiteral("Top"), QStringLiteral("15"));
    f.shtsPerPg = ReadWhole(iniName, QStringLiteral("ShtsPerPg"), QStringLiteral("1"));
    f.lnsPerSht = ReadWhole(iniName, QStringLiteral("LnsPerSht"), QStringLiteral("5"));
    f.zoomIndex = IniZoomIndex(iniName, kPrintPzSection);
    const auto ticks = [&](const char* key, const char* defaultValue) {
        return Read(iniName, QString::fromLatin1(key), QString::fromLatin1(defaultValue)) ==
               QLatin1String("1");
    };
    const auto unticks = [&](const char* key, const char* defaultValue) {
        return Read(iniName, QString::fromLatin1(key), QString::fromLatin1(defaultValue)) ==
               QLatin1String("0");
    };
    if (ticks("Center_W", "0")) {
        f.centerW = true;
    }
    if (ticks("Center_H", "0")) {
        f.centerH = true;
    }
    if (unticks("Pause", "1")) {
        f.pause = false;
    }
    if (unticks("Kjdm", "1")) {
        f.kjdm = false;
    }
    if (ticks("Fzkm", "0")) {
        f.fzkm = true;
    }
    if (ticks("SLWB", "0")) {
        f.slwb = true;
    }
    if (ticks("MERGE", "0")) {
        f.merge = true;
    }
    return f;
}

PrintSet2Fields PrintSet2Reset() {
    (void)ResetPrintPaper();
    return PrintSet2Fields();
}

void ReadPrinterPaper(PrintSet2Fields* fields) {
    TakePaper(fields, PrinterPaper());
}

bool SavePrintPzSection(const QString& iniName, const PrintSet2Fields& f, QString* error) {
    error->clear();
    if (!QFileInfo(iniName).isFile()) {
        return false;
    }
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const std::pair<const char*, QString> keys[] = {
        {"Paper", f.paper},
        {"Orient", OrientKeyOfText(f.orient)},
        {"Left", f.left},
        {"Top", f.top},
        {"ShtsPerPg", f.shtsPerPg},
        {"LnsPerSht", f.lnsPerSht},
        {"Zoom", QString::number(f.zoomIndex)},
        {"Center_W", flag(f.centerW)},
        {"Center_H", flag(f.centerH)},
        {"Pause", flag(f.pause)},
        {"Kjdm", flag(f.kjdm)},
        {"Fzkm", flag(f.fzkm)},
        {"SLWB", flag(f.slwb)},
        {"MERGE", flag(f.merge)},
    };
    for (const auto& [key, value] : keys) {
        if (!IniWriteString(iniName, kPrintPzSection, QString::fromLatin1(key), value, error)) {
            return false;
        }
    }
    return true;
}

bool CheckPrintSet2Field(PrintSet2Field field, const QString& text) {
    switch (field) {
        case PrintSet2Field::Year:
            return CheckStrLenRange(QStringLiteral("年"), text, 4, 4, kSilentCaption,
                                    kSilentCaption);
        case PrintSet2Field::Month:
            return CheckNumRange(QStringLiteral("月"), text, 1, 12);
        case PrintSet2Field::Pzh1:
            return CheckStrInput(QStringLiteral("起始凭证号"), text, kCharDigits, -1, -1,
                                 kSilentCaption, kSilentCaption);
        case PrintSet2Field::Pzh2:
            return CheckStrInput(QStringLiteral("终止凭证号"), text, kCharDigits, -1, -1,
                                 kSilentCaption, kSilentCaption);
        case PrintSet2Field::Left:
            return CheckNumRange(QStringLiteral("左边边距"), text, 0, 100);
        case PrintSet2Field::Top:
            return CheckNumRange(QStringLiteral("上边边距"), text, 0, 300);
        case PrintSet2Field::ShtsPerPg:
            return CheckNumRange(QStringLiteral("每张纸打印的凭证张数"), text, 1, 5);
        case PrintSet2Field::LnsPerSht:
            return CheckNumRange(QStringLiteral("每页凭证的打印行数"), text, 2, 30);
    }
    return false;
}

bool CheckPrintRange(const QString& year, const QString& month, const QString& pzh1,
                     const QString& pzh2, PrintRange* range) {
    PrintRange r;
    if (!WholeNumber(year, &r.year) || !WholeNumber(month, &r.month) ||
        !WholeNumber(pzh1, &r.pzh1) || !WholeNumber(pzh2, &r.pzh2)) {
        ShowInformation(kPrintRangeMsg);
        return false;
    }
    *range = r;
    return true;
}

PzPrintSettings MakePzPrintSettings(const VoucherPrintRequest& request, const PrintRange& range,
                                    const PrintSet2Fields& f, const QString& pzOrder) {
    PzPrintSettings s;
    s.dbName = request.dbName;
    s.ztName = request.ztName;
    s.dwmc = request.dwmc;
    s.year = range.year;
    s.month = range.month;
    s.pzh1 = range.pzh1;
    s.pzh2 = range.pzh2;
    s.fontSize = PzFontSizeOfZoom(ZoomPercentOfIndex(f.zoomIndex));
    s.leftMm = Whole(f.left);
    s.topMm = Whole(f.top);
    s.centerW = f.centerW;
    s.centerH = f.centerH;
    s.pause = f.pause;
    s.shtsPerPg = Whole(f.shtsPerPg);
    s.lnsPerSht = Whole(f.lnsPerSht);
    s.kjdm = f.kjdm;
    s.fzkm = f.fzkm;
    s.slwb = f.slwb;
    s.merge = f.merge;
    s.pzOrder = pzOrder;
    return s;
}

QString ReadPzOrder(const QString& iniName) {
    return IniReadString(iniName, QStringLiteral("RunParams"), QStringLiteral("PZOrder"),
                         QStringLiteral("0"));
}
