#pragma once
// The data check's checks of the auxiliary items, the fixed-asset set-up and the opening
// balances of an account set (run only with 同时检查基础数据 ticked):
//
// - CheckFzkm walks the items (fzkmGL: bh kind, mc name, sx 1 = foreign currency with its
//   currency wbMC, py/wb search codes), reports items without a name and foreign items without a
//   currency, and repairs in one transaction: the kinds 2, 4 and 14 fold into 1, 3 and 13,
//   currency names of items that are not foreign are cleared, empty search codes are filled.
//   Voucher lines naming an item that does not exist stay as they are (their amounts belong to
//   the books); the voucher check lists them.  Items of the same kind and name stay too: one of
//   them cannot go while lines and balances name it.
// - CheckGdzcSettings reports, without changing anything, the accounts that carry the attributes
//   固定资产折旧 (13) and 固定资产原值 (14), the depreciation data of the asset cards, an asset
//   kept under two asset accounts, and charge accounts of the wrong attribute.
// - CheckYe repairs the opening balances (yeGL) in one transaction: rows of accounts and items
//   that do not exist, duplicate rows (same year, account and item; the smallest ID stays) and
//   rows of year 0 are deleted, each named in the report, the month-1 rows of the year get their
//   year openings as month openings and no movements before them; then it reports year openings and
//   start months whose debit and credit sides differ.
//
// False, with the reason, when the set's database cannot be read or written; a check's repairs
// are then undone.

#include <QString>

class PzJcCheckEnv;

[[nodiscard]] bool CheckFzkm(PzJcCheckEnv& env, QString* error);
[[nodiscard]] bool CheckGdzcSettings(PzJcCheckEnv& env, QString* error);
[[nodiscard]] bool CheckYe(PzJcCheckEnv& env, QString* error);
