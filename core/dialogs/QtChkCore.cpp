#include "core/dialogs/QtChkCore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include "core/base/MyPubStatus.h"
#include "core/db/DbConnection.h"
#include "core/db/DbFailure.h"
#include "core/db/MyDBUtils.h"
#include "core/print/PrinterLayer.h"
#include "core/workbook/MyToXls.h"
#include "core/workbook/NewWorkbook.h"
#include "core/workbook/WorkbookReader.h"

QStringList QtChkIntroduction() {
    return {
        QString(),
        QStringLiteral("　检测你的机器是否满足本软件的要求："),
        QString(),
        QString(),
        QStringLiteral("  检测过程中，一些防卫软件可能会误认为是病毒（当然不是！），"),
        QString(),
        QString(),
        QStringLiteral("　从而会进行阻止，"),
        QString(),
        QString(),
        QStringLiteral("　请选择【允许】、不要阻止等选项，否则无法成功运行。"),
        QString(),
    };
}

QStringList RunQtChk(QtChkLayers& layers, const std::function<void()>& stepIt) {
    const auto step = [&stepIt] {
        if (stepIt) {
            stepIt();
        }
    };
    // Each run starts from a good verdict: a failure of an earlier run does not carry over, and a
    // failure of this run always leaves the verdict out.
    bool verdict = true;
    QStringList lines{QString(), QString()};
    step();

    // The workbook layer writes and reads back a workbook.
    QString error;
    if (!layers.WorkbookRoundTrip(&error)) {
        verdict = false;
        lines << QStringLiteral("●本软件无法写入、读回 Excel 工作簿（.xlsx）：")
              << QStringLiteral("　") + error
              << QStringLiteral("　请检查数据文件夹中的［其他］文件夹是否可以写入、磁盘是否已满。");
    }
    step();

    // A program that shows the workbooks to the operator.
    if (layers.XlsxProgram().isEmpty()) {
        verdict = false;
        lines << QStringLiteral("●你的机器里没有可以打开 Excel 工作簿（.xlsx）的程序，")
              << QStringLiteral("　本软件导出的账簿、报表无法自动打开。")
              << QStringLiteral("　请至少安装其中一个，具体方法[以下二选一即可]：")
              << QStringLiteral("　　1)安装 LibreOffice（内含：Calc 电子表格）；")
              << QStringLiteral("　　2)可上 ") + WpsWebHost +
                     QStringLiteral(" 下载并安装 WPS Office 个人版即可。");
    }
    step();

    // The three system databases.
    const QStringList faults = layers.SystemDatabaseFaults();
    if (!faults.isEmpty()) {
        verdict = false;
        lines << faults
              << QStringLiteral(
                     "　请从备份中恢复 sysdata 文件夹中的系统数据库，或重新安装本软件。");
    }
    step();

    // A printer: without one the books are still kept, so it is a warning only.
    if (layers.PrinterNames().isEmpty()) {
        lines << QStringLiteral("●你的机器没有安装打印机。")
              << QStringLiteral("  你无法打印任何东西，也无法进行打印预览。");
    }
    step();

    // The data root takes new files.
    error.clear();
    if (!layers.DataRootWritable(&error)) {
        verdict = false;
        lines << QStringLiteral("●数据文件夹无法写入：") + layers.DataRoot()
              << QStringLiteral("　") + error
              << QStringLiteral("　账套数据将无法保存，请让当前用户可以写入该文件夹。");
    }
    step();

    lines << QString();
    if (verdict) {
        lines << kQtChkVerdict;
    }
    return lines;
}

SystemQtChkLayers::SystemQtChkLayers(
    std::vector<std::pair<QString, DbSchema::DbKind>> systemDatabases)
    : systemDatabases_(std::move(systemDatabases)) {}

bool SystemQtChkLayers::WorkbookRoundTrip(QString* error) {
    QString folder = !OtherDir.isEmpty() ? OtherDir : DataRootDir;
    const QString path =
        folder + QStringLiteral("环境检测_%1.xlsx").arg(QCoreApplication::applicationPid());
    const QString text = QStringLiteral("环境检测");
    Xlsx::NewWorkbook book;
    Xlsx::NewSheet& sheet = book.AddSheet(QStringLiteral("检测"));
    sheet.SetText(1, 1, text);
    sheet.SetNumber(2, 1, 1234.5);
    if (!book.Save(path, error)) {
        return false;
    }
    bool ok = false;
    {
        const std::unique_ptr<Xlsx::WorkbookReader> reader = Xlsx::OpenWorkbookReader(path, error);
        if (reader != nullptr) {
            ok = reader->CellText(0, 1, 1) == text &&
                 reader->CellText(0, 2, 1) == QStringLiteral("1234.5");
            if (!ok) {
                *error = QStringLiteral("读回的内容与写入的不一致。");
            }
        }
    }
    QFile::remove(path);
    return ok;
}

QString SystemQtChkLayers::XlsxProgram() {
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    if (!query.waitForStarted(5000)) {
        return {};
    }
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

QStringList SystemQtChkLayers::SystemDatabaseFaults() {
    QStringList faults;
    for (const auto& [name, kind] : systemDatabases_) {
        const QString full = SysDataDir + name;
        if (!QFileInfo(full).isFile()) {
            faults << QStringLiteral("●系统数据库 %1 不存在：%2").arg(name, full);
            continue;
        }
        DbConnection conn;
        if (!conn.Open(full)) {
            // The cause in Chinese; the database layer's own text goes to the failure log.
            const QString head = QStringLiteral("●系统数据库 %1 无法打开：").arg(name);
            faults << head + DbFailureReasonText(head, conn.ErrorText())
                                 .replace(QStringLiteral("\n\n"), QStringLiteral("　"));
            continue;
        }
        conn.Close();
        std::unique_ptr<DbConnection> held;
        QStringList missing;
        for (const DbSchema::Table* table : DbSchema::TablesOf(kind)) {
            if (!TableExistsInConn(held, full, table->name)) {
                missing << table->name;
            }
        }
        if (!missing.isEmpty()) {
            faults << QStringLiteral("●系统数据库 %1 缺少数据表：%2")
                          .arg(name, missing.join(QStringLiteral("、")));
        }
    }
    return faults;
}

QStringList SystemQtChkLayers::PrinterNames() {
    return CurrentPrinterLayer().PrinterNames();
}

QString SystemQtChkLayers::DataRoot() {
    return DataRootDir;
}

bool SystemQtChkLayers::DataRootWritable(QString* error) {
    QTemporaryFile probe(DataRootDir + QStringLiteral("环境检测_XXXXXX.tmp"));
    if (!QFileInfo(DataRootDir).isDir() || !probe.open()) {
        *error = QFileInfo(DataRootDir).isDir() ? probe.errorString()
                                                : QStringLiteral("该文件夹不存在。");
        return false;
    }
    return true;
}
