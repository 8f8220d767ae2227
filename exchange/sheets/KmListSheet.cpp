#include "exchange/sheets/KmListSheet.h"

#include <algorithm>

#include <QHash>

#include "core/workbook/NewWorkbook.h"

namespace ExpSheets {

QString KmListAccountText(const QString& b3) {
    QString text = b3.trimmed();
    text.remove(QStringLiteral("会计科目："), Qt::CaseInsensitive);
    return text;
}

KmListEntries::KmListEntries() : file_(std::tmpfile()), failed_(file_ == nullptr) {}

KmListEntries::KmListEntries(std::initializer_list<KmListEntry> entries) : KmListEntries() {
    for (const KmListEntry& entry : entries) {
        Add(entry);
    }
}

KmListEntries::~KmListEntries() {
    if (file_) {
        std::fclose(file_);
    }
}

void KmListEntries::Add(const KmListEntry& entry) {
    if (failed_) {
        return;
    }
    for (const QString& text : {entry.sheetName, entry.accountText}) {
        const QByteArray utf8 = text.toUtf8();
        const auto size = static_cast<std::uint32_t>(utf8.size());
        if (std::fwrite(&size, sizeof size, 1, file_) != 1 ||
            std::fwrite(utf8.constData(), 1, size, file_) != size) {
            failed_ = true;
            return;
        }
    }
    ++count_;
}

bool KmListEntries::ForEach(const std::function<void(const KmListEntry&)>& each) const {
    if (failed_ || std::fflush(file_) != 0) {
        return false;
    }
    std::rewind(file_);
    KmListEntry entry;
    QByteArray buf;
    for (int i = 0; i < count_; ++i) {
        for (QString* text : {&entry.sheetName, &entry.accountText}) {
            std::uint32_t size = 0;
            if (std::fread(&size, sizeof size, 1, file_) != 1) {
                return false;
            }
            buf.resize(static_cast<qsizetype>(size));
            if (std::fread(buf.data(), 1, size, file_) != size) {
                return false;
            }
            *text = QString::fromUtf8(buf);
        }
        each(entry);
    }
    std::fseek(file_, 0, SEEK_END);
    return true;
}

void AddKmListSheet(Xlsx::NewWorkbook& book, const KmListEntries& entries) {
    if (entries.Count() == 0) {
        return;
    }
    const int n = entries.Count();
    const int last = n + 4;  // L, the table's last row
    Xlsx::NewSheet& sheet = book.AddSheet(kKmListSheetName);
    book.MoveSheet(book.SheetCount() - 1, 0);
    book.SetActiveSheet(0);

    Xlsx::CellStyle title;
    title.fontSize = 16;
    sheet.SetText(2, 3, QStringLiteral("本表导出的科目清单"), book.AddStyle(title));
    sheet.SetRowHeight(2, 22.5);

    Xlsx::CellStyle table;
    table.fontSize = 9;
    table.borders = Xlsx::kBorderAll;
    const int tableStyle = book.AddStyle(table);
    table.hAlign = Xlsx::HAlign::Center;  // column B is centred
    const int tableB = book.AddStyle(table);
    sheet.SetText(4, 2, QStringLiteral("序号"), tableB);
    sheet.SetText(4, 3, QStringLiteral("科目名称"), tableStyle);
    sheet.SetText(4, 4, QStringLiteral("对应sheet"), tableStyle);
    sheet.SetRowHeight(4, 18);
    int k = 0;
    const bool read = entries.ForEach([&](const KmListEntry& entry) {
        ++k;
        sheet.SetNumber(k + 4, 2, k, tableB);
        sheet.SetText(k + 4, 3, KmListAccountText(entry.accountText), tableStyle);
        sheet.SetText(k + 4, 4, entry.sheetName, tableStyle);
        sheet.SetRowHeight(k + 4, 18);
        sheet.ReleaseRowsBefore(k + 4);  // the last row stays until the guide
    });
    if (!read) {
        // the scratch file failed: the save fails with the place named
        sheet.SetText(0, 0, QString());
    }
    sheet.SetColumnWidth(3, 40);
    sheet.Page().titleFirstRow = 1;
    sheet.Page().titleLastRow = 4;

    Xlsx::CellStyle guide;
    guide.fontSize = 9;
    guide.fontColor = 0x008000;  // green: red 0, green 128, blue 0
    const int guideStyle = book.AddStyle(guide);
    guide.hAlign = Xlsx::HAlign::Center;
    const int guideB = book.AddStyle(guide);
    const std::pair<int, const char*> lines[] = {
        {5, "▲一次性编制账页页码、并全部打印的方法："},
        {6, "　注：WPS可能没有该功能、而不同版本的Excel在操作上可能略有不同"},
        {8, "─→右键点击最下方任一个sheet"},
        {9, "─→选择：选定全部工作表"},
        {10, "─→选择最上方菜单的“视图”　　─→页眉和页脚"},
        {11, "─→在页眉处选择：第１页，共？页─→确定"},
        {12, "─→选择最上方菜单的“文件”　　─→打印预览"},
        {13, "─→选择“下一页”“上一页”即可看到效果，并可选择“打印”"},
        {15, "　注：实际打印前，可将这些说明性文字删除。"},
    };
    for (int r = last + 4; r <= last + 16; ++r) {
        sheet.SetBlank(r, 2, guideB);
        sheet.SetBlank(r, 3, guideStyle);
        sheet.SetBlank(r, 4, guideStyle);
    }
    for (const auto& [offset, text] : lines) {
        sheet.SetText(last + offset, 3, QString::fromUtf8(text), guideStyle);
    }
}

QString LedgerSheetNamer::Name(const QString& code, const QString& itemName) {
    QString wanted = code.trimmed();
    if (!itemName.isEmpty()) {
        wanted += u'-' + itemName.trimmed();
    }
    const QString base = Xlsx::LegalSheetName(wanted);
    QString name = base;
    std::uint64_t hash = qHash(name.toCaseFolded(), 0);
    for (int n = 2; given_.Contains(hash); ++n) {
        const QString tail = QStringLiteral("(%1)").arg(n);
        name = Xlsx::LegalSheetName(base.left(31 - tail.size()) + tail);
        hash = qHash(name.toCaseFolded(), 0);
    }
    given_.Add(hash);
    return name;
}

}  // namespace ExpSheets
