-- Saved queries of the account-set database: the detail ledger (ZbmxA13) of the accounts of a
-- code range for one year.  Parameters: myKjdm1, myKjdm2, myYear (20-selections.sql).
--
-- Ledger rows carry a flag: 0 opening row of month 1 "上年结转", 1 opening row of a later month
-- (the start month of the account set's first year) "上月结转", 3 voucher row, 8 month total
-- "月    计", 9 cumulative total from January "累    计".  Every balance is computed over the
-- whole year, so a month range selected by a reader changes no balance.
--
-- The running balances and cumulative totals are window sums over the rows of the same code,
-- in the order (month, pzh, zy) or month, peers included: a row's balance counts every row that
-- precedes it or ties with it.  Summaries order by their GBK bytes (pinyin), here and in
-- ZbmxA13, so the balance follows the rows as they are shown.

-- Opening balance of each account at the month of its opening row, summed over its items.
CREATE VIEW ZbmxA2 AS
SELECT kjdm, kjfx, kjsx, year, month, round(sum(jfje), 2) AS jfhj, round(sum(dfje), 2) AS dfhj
FROM yeGL4y
GROUP BY kjdm, kjfx, kjsx, year, month;

-- The opening rows.
CREATE VIEW ZbmxA3 AS
SELECT kjdm, iif(month = 1, 0, 1) AS flag, kjfx, kjsx, year, month, 0 AS day, 0 AS pzh, 0 AS fjs,
       iif(month = 1, '上年结转', '上月结转') AS zy, jfhj AS jfje, dfhj AS dfje
FROM ZbmxA2;

-- The voucher rows: the lines of one voucher on one account with one summary make one row.
CREATE VIEW ZbmxA4 AS
SELECT kjdm, 3 AS flag, kjfx, kjsx, year, month, day, pzh, fjs, zy,
       sum(jfJE) AS jfjehj, sum(dfJE) AS dfjehj
FROM _1km1yx_pzGL
GROUP BY kjdm, kjfx, kjsx, year, month, day, pzh, fjs, zy;

CREATE VIEW ZbmxA5 AS
SELECT * FROM ZbmxA3
UNION ALL
SELECT * FROM ZbmxA4;

-- The balance after each row, on the row's own side (debit minus credit when kjfx is 0, else
-- credit minus debit); the opening row still carries its balance as an amount here.
CREATE VIEW ZbmxA6 AS
SELECT kjdm, flag, kjfx, kjsx, year, month, day, pzh, fjs, zy, jfje, dfje,
       round(iif(kjfx = 0, sum(jfje) OVER w - sum(dfje) OVER w,
                 sum(dfje) OVER w - sum(jfje) OVER w), 2) AS yeje
FROM ZbmxA5
WINDOW w AS (PARTITION BY kjdm ORDER BY month, pzh, zy COLLATE GBK
             RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

-- The opening rows keep their balance and lose their amounts.
CREATE VIEW ZbmxA7 AS
SELECT kjdm, flag, kjfx, kjsx, year, month, day, pzh, fjs, zy,
       iif(flag = 0 OR flag = 1, 0, jfje) AS jfje, iif(flag = 0 OR flag = 1, 0, dfje) AS dfje, yeje
FROM ZbmxA6;

-- The month totals of the voucher lines.
CREATE VIEW ZbmxA8 AS
SELECT kjdm, kjfx, kjsx, year, month,
       round(sum(jfJE), 2) AS jfjeHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1yx_pzGL
GROUP BY kjdm, kjfx, kjsx, year, month;

-- The movements of the opening rows' year before their month, and the month totals.
CREATE VIEW ZbmxA9_1 AS
SELECT kjdm, kjfx, kjsx, year, month, jfjeLJ AS jfje, dfjeLJ AS dfje FROM _1km1yx_yeGL
UNION ALL
SELECT kjdm, kjfx, kjsx, year, month, jfjeHJ, dfjeHJ FROM ZbmxA8;

CREATE VIEW ZbmxA9 AS
SELECT year, month, kjfx, kjsx, kjdm, sum(jfje) AS jfjeHJ, sum(dfje) AS dfjeHJ
FROM ZbmxA9_1
GROUP BY year, month, kjfx, kjsx, kjdm;

-- The cumulative totals from January through each month, unrounded.
CREATE VIEW ZbmxA10 AS
SELECT kjdm, kjfx, kjsx, year, month,
       sum(jfjeHJ) OVER w AS jfje, sum(dfjeHJ) OVER w AS dfje
FROM ZbmxA9
WINDOW w AS (PARTITION BY kjdm ORDER BY month
             RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

CREATE VIEW ZbmxA11 AS
SELECT kjdm, 8 AS flag, kjfx, kjsx, year, month, 0 AS day, 0 AS pzh, 0 AS fjs, '月    计' AS zy,
       jfjeHJ AS jfje, dfjeHJ AS dfje
FROM ZbmxA8
UNION ALL
SELECT kjdm, 9 AS flag, kjfx, kjsx, year, month, 0 AS day, 0 AS pzh, 0 AS fjs, '累    计' AS zy,
       jfje, dfje
FROM ZbmxA10;

CREATE VIEW ZbmxA12 AS
SELECT *, 0 AS yeje FROM ZbmxA11;

-- The detail ledger: per account, month by month, the opening row, the voucher rows by number
-- and summary, the month total and the cumulative total (rows of an account whose lines carry
-- two attributes after one another by attribute): the rows of ZbmxA7 UNION ALL ZbmxA12 in the
-- order kjdm, year, month, flag, pzh, zy COLLATE GBK, kjsx.  The function ledger_mx computes
-- them by those rules in one pass over the year's lines of the range, read from the index
-- pzGL_year_kjdm alone (core/db/LedgerTables.h); the rows come in ledger order, and a reader
-- that orders them so gets them without a sort.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW ZbmxA13 AS
SELECT kjdm, flag, kjfx, kjsx, year, month, day, pzh, fjs, zy, jfje, dfje, yeje
FROM ledger_mx(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'));

CREATE VIEW ZbmxA16 AS
SELECT kjdm, flag, kjfx, year AS 年, month AS 月, day AS 日, pzh AS 凭证号, fjs AS 附件数,
       zy AS 摘要, jfje AS 借方金额, dfje AS 贷方金额, yeje AS 余额
FROM ZbmxA13
ORDER BY kjdm, 年, 月, flag, 凭证号, 摘要 COLLATE GBK;
