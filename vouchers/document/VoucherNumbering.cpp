#include "vouchers/document/VoucherNumbering.h"

#include "core/base/MessageService.h"
#include "core/db/DbFailure.h"
#include "core/db/MyCommFrms.h"

bool SortPzhByDay(const QString& dbFile, const QString& yearText, const QString& monthText) {
    bool yearOk = false, monthOk = false;
    const int year = yearText.trimmed().toInt(&yearOk);
    const int month = monthText.trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk) {
        ShowInformation(QStringLiteral("请输入正确的年、月！"));
        return false;
    }
    QString error;
    if (RenumberPzh(dbFile, year, month, true, &error) == RenumberResult::Failed) {
        ShowError(DbFailureText(QStringLiteral("凭证号没有被重排！本月的凭证保持原样。"), error));
        return false;
    }
    ShowInformation(yearText + QStringLiteral("年") + monthText +
                    QStringLiteral("月份的凭证号已经重排。"));
    return true;
}
