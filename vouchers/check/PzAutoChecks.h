#pragma once
// The data check's checks of the definitions of the automatic period-end vouchers and of the
// report definition (run only with 同时检查基础数据 ticked).
//
// CheckPzAutoDefs reads the definitions (pzautoMcGL2: bh number, xh order, LB class by its
// first character, "0" custom, "1" cost of sales, "2" carry-over, "3" depreciation; zy0 its
// name; Km_sp/Km_sr/Km_cb the goods, sales and cost accounts of a cost-of-sales definition;
// ToKjdm/ToKjfx the account a carry-over goes into and its side) with their lines (pzautoDyGL2,
// belonging to the definition of the same bh: Zdy_Kjdm and Zdy_Fzdm1 the account and item of a
// custom line, Zdy_Jfje/Zdy_Dfje its amount formulas, where "平衡数" is the balancing amount;
// FromKjdm an account a carry-over takes), and the chart (kjkmGL, looked up in a map).  In one
// transaction it deletes, each with its report line, definitions and lines that cannot become a
// correct voucher: definitions without lines, lines without a definition, and those whose
// accounts are missing, no leaves, or of the wrong attribute; a definition deleted takes its
// lines with it.  It reports without changing anything: more than one balancing amount, a
// carry-over into equity in the wrong direction, income and expense leaves no carry-over takes
// (switch CheckQmjz_kjkm), and carry-overs in a doubtful order (switch CheckQmjz_order).
//
// CheckBbdyDefined looks for the set's report-definition workbook 报表定义_帐套<ID>.xlsx in the
// system-data folder.
//
// False, with the reason, when the set's database cannot be read or written; the check's
// deletions are then undone.

#include <QString>

class PzJcCheckEnv;

[[nodiscard]] bool CheckPzAutoDefs(PzJcCheckEnv& env, QString* error);
void CheckBbdyDefined(PzJcCheckEnv& env);
