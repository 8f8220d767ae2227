/*
 * Loads the chart of accounts into a vector and indexes it by code. Read fills a fresh object
 * through the constructor, so the vector and the index are replaced together. The index holds
 * positions in the vector, so accounts_ must not be reordered or changed without rebuilding it.
 */
#include "reports/AccountChart.h"

#include <memory>

#include "core/db/DbQuery.h"
#include "core/db/MyDBUtils.h"

AccountChart::AccountChart(std::vector<Account> accounts) : accounts_(std::move(accounts)) {
    for (int i = 0; i < static_cast<int>(accounts_.size()); ++i) {
        // Positions go in ascending, so the first entry for a repeated code is its earliest row.
        byCode_[accounts_[static_cast<size_t>(i)].code].push_back(i);
    }
}

bool AccountChart::Read(DbConnection& conn, QString* error) {
    *this = AccountChart();
    std::unique_ptr<DbQuery> q;
    if (!OpenQueryInConn(q, conn,
                         QStringLiteral("select dm,mc,jc,fx,sx,mj from kjkmGL order by dm"))) {
        // The query object may not exist after a failed open; the reason is then empty.
        if (error) {
            *error = q ? q->ErrorText() : QString();
        }
        return false;
    }
    std::vector<Account> accounts;
    accounts.reserve(static_cast<size_t>(q->RecordCount()));
    for (int r = 1; r <= q->RecordCount(); ++r) {
        accounts.push_back(Account{q->ValueAt(r, 0).toString(), q->ValueAt(r, 1).toString(),
                                   q->ValueAt(r, 2).toInt(), q->ValueAt(r, 3).toInt(),
                                   q->ValueAt(r, 4).toInt(), q->ValueAt(r, 5).toBool()});
    }
    *this = AccountChart(std::move(accounts));
    return true;
}

std::vector<int> AccountChart::Find(const QString& code) const {
    return byCode_.value(code);
}

size_t AccountChart::RawBytes() const {
    size_t bytes = 0;
    for (const Account& a : accounts_) {
        // For code 1001 named 库存现金: 32 + 4 + 12 = 48 bytes, as each Chinese character takes three
        // in UTF-8.
        bytes += 4 * 8 + static_cast<size_t>(a.code.toUtf8().size() + a.name.toUtf8().size());
    }
    return bytes;
}

size_t AccountChart::HeldBytes() const {
    size_t bytes = sizeof(*this) + accounts_.capacity() * sizeof(Account);
    for (const Account& a : accounts_) {
        bytes += static_cast<size_t>(a.code.capacity() + a.name.capacity()) * sizeof(QChar);
    }
    // The index: a node per code with its list.
    return bytes + static_cast<size_t>(byCode_.size()) * (sizeof(QString) + 2 * sizeof(int) + 32);
}
