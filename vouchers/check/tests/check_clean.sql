-- Makes the shared test account set (tests/support/fixture/account_set.sql) clean for the data
-- check, run after it: a run over 2024, months 1 to 3 (the bookkeeping month is 2024.03), finds
-- nothing.  Each test plants one fault into it.
--
--   2221001001 进项税额 is kept on the debit side, as an asset among the taxes;
--   4103 本年利润 takes the year's profit: the 2024 openings of the income and expense accounts
--   are carried into it (the year-end closing), so that no income or expense account holds a
--   balance after the closed months;
--   two carry-over definitions take income and expenses into 4103 at each month end.
-- The report-definition workbook 报表定义_帐套1.xlsx is laid beside the database by the tests.

UPDATE kjkmGL SET lb = 0 WHERE dm = '2221001001';

INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, flMc, hb, dj, bz) VALUES
  ('4103', '本年利润', 'bnlr', 'sfgt', 1, 1, 2, 1, 0, NULL, 0, 0, NULL);

DELETE FROM yeGL WHERE year = 2024 AND kjdm IN ('6001', '6602001', '6602002');
-- 18192.53 of income less 10000 + 700 of expenses.
INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, JE,
                  ncSL, jfslLJ, dfslLJ, SL) VALUES
  (2024, 1, '4103', 0, 0, 0, 7492.53, 0, 0, 7492.53, 0, 0, 0, 0);

INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, fjs, iWhere, iWhen, beginY, beginM, endY, endM,
                         km_cb_Fzdm1, km_dj, toKjdm, toKjfx, toFzdm1, toUseYe) VALUES
  (1, 1, '2', '结转收入', 0, 0, 0, 0, 0, 0, 0, 0, 0, '4103', 1, 0, 0),
  (2, 2, '2', '结转费用', 0, 0, 0, 0, 0, 0, 0, 0, 0, '4103', 0, 0, 0);
INSERT INTO pzautoDyGL2 (bh, zdy_XhInBH, fromKjdm, fromKjfx, fromFzdm1) VALUES
  (1, 0, '6001', 1, 0),
  (2, 0, '6602001', 0, 0),
  (2, 0, '6602002', 0, 0);
