#pragma once
// What the account-set status view (TfrmScZt) shows about one account set: every stored column of
// its ztGL row, whether its database file and its report-definition workbook exist, and its data
// level.  Pure text building; the window reads the row and tests the files.

#include <QString>
#include <QStringList>

// The ztGL columns the view shows, each as its stored text (empty for an empty column).
struct ZtStatusRow {
    QString id, mc, kjgs, beginYear, beginMonth, jzYear, jzMonth;
    QString dbname, bbMode, eMail;
    bool pause = false;
    QString dwzg, dwkj, dwsh, dwjz;
    QString dwmc, address, post, tel, fax, bankDetail, bankNumber, bz;
};

// Full path of the report-definition workbook the view looks for: built from the ID, not read
// from bbXls.
QString ZtStatusBookPath(const QString& sysDataDir, const QString& id);

// The memo lines for the set.  `sysDataDir` ends with "/"; `dbExists` and `bookExists` say
// whether sysDataDir + dbname and the workbook exist.
QStringList ZtStatusLines(const ZtStatusRow& row, const QString& sysDataDir, bool dbExists,
                          bool bookExists);
