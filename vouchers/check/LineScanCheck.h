#pragma once
// The stage of the voucher check (VoucherChecks.h) that lists what single lines and balances hold
// against the chart and the items: balances and lines whose attribute differs from their
// account's, or whose currency flag from their item's, lines of codes, items and counter-parties
// that do not exist, and quantity and foreign lines without their quantity or foreign amount.
// The lines' findings come from one pass over the period's lines, narrowed to those the one read
// of the lines named.  Each step false, with the reason, when the set's database cannot be read.

#include <QString>
#include <QStringList>

#include "vouchers/check/VoucherCheckState.h"

class LineScanCheck {
public:
    explicit LineScanCheck(VoucherCheckState& state);

    // 4. Balances whose attribute differs from their account's.
    bool BalanceAttributes(QString* error);
    // 5. Lines whose attribute differs from their account's (found by the one pass over the
    // period's lines, ScanLines).
    bool LineAttributes(QString* error);
    // 6. Balances whose currency flag differs from their item's.
    bool BalanceCurrencies(QString* error);
    // 7. Lines whose currency flag differs from their item's (found by ScanLines).
    bool LineCurrencies(QString* error);
    // 14. Lines of accounts that do not exist (found by ScanLines).
    bool UnknownCodes(QString* error);
    // 15. Lines of items that do not exist (they keep their amounts: the books need them).
    bool UnknownItems(QString* error);
    // 16. Journal lines whose counter-party does not exist.
    bool UnknownCounterParties(QString* error);
    // 17. Quantity and foreign lines without their quantity or foreign amount (found by
    // ScanLines); QuantityCheck clears the quantities of lines that keep none.
    bool MissingQuantities(QString* error);

private:
    using Piece = VoucherCheckState::Piece;
    // The findings of steps 5, 7 and 14 to 17 on single lines, made in one pass over the
    // period's lines in the order of their vouchers (the statement is stepped, only the lines
    // found come back): a listing of steps 5 and 7 keeps the rows up to the 20th and those tied
    // with it.
    struct Listing {
        QStringList rows;
        QString lastKey;
        int rank = 0;
        bool full = false;
        void Add(const QString& key, const QString& row) {
            if (full) {
                return;
            }
            if (key != lastKey || rows.isEmpty()) {
                rank = static_cast<int>(rows.size()) + 1;
                lastKey = key;
            }
            if (rank > 20) {
                full = true;
                return;
            }
            rows << row;
        }
    };
    struct LineScan {
        bool done = false;
        Listing attributes;
        Listing currencies;
        QStringList codes;
        QStringList items;
        QStringList counterParties;
        QStringList quantities;
    };
    bool ScanLines(QString* error);
    bool AddScanned(const QStringList& found, QString* error);

    VoucherCheckState& state_;
    PzJcCheckEnv& env_;
    DbConnection& conn_;
    const PzJcContext& ctx_;
    LineScan scan_;
};
