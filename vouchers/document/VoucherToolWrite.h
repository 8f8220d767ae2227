#pragma once
// The write side shared by the voucher tools (templates, copying and moving vouchers): a held
// connection on the account-set database whose wait for other programs' locks follows
// VoucherStoreOptions for the duration of one write, as the voucher saves do.

#include <QString>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/MyDBUtils.h"
#include "vouchers/document/VoucherStore.h"

class VoucherToolConnection {
public:
    VoucherToolConnection() = default;
    ~VoucherToolConnection() {
        if (custom_ && conn_.IsOpen()) {
            conn_.SetBusyWait(DbDetail::kBusyTimeoutMs);
        }
    }
    VoucherToolConnection(const VoucherToolConnection&) = delete;
    VoucherToolConnection& operator=(const VoucherToolConnection&) = delete;

    // Opens the set's database (a bare name under sysdata, or a full path).  False, with the
    // reason, when it cannot be opened.
    bool Open(const QString& dbFile, const VoucherStoreOptions& options, QString* error) {
        if (!conn_.Open(GetDbFullName(dbFile))) {
            if (error) {
                *error = conn_.ErrorText();
            }
            return false;
        }
        if (options.busyTimeoutMs >= 0) {
            custom_ = true;
            conn_.SetBusyWait(options.busyTimeoutMs);
        }
        return true;
    }
    DbConnection& Conn() { return conn_; }

private:
    DbConnection conn_;
    bool custom_ = false;
};
