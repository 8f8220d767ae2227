-- Saved queries of the account-set database: the general ledger (Zbzz13), the detail ledger's
-- rows rolled up to the first-level accounts.  Parameters: myKjdm1, myKjdm2, myYear
-- (20-selections.sql); flags and balances as in 30-ledger-detail.sql.
--
-- A row's first-level account is the level-1 account of the chart whose code begins the row's
-- code (left(kjdm, len(dm)) = dm, letter case aside as the code columns compare), named by the
-- chart's code: lines on B201 and b201 belong to one account b2.  The voucher-line steps first
-- pair each code of the selected lines with its first-level accounts and then join the lines on
-- their code, which gives the same rows as testing every line against every first-level account,
-- in a fraction of the time.
-- Rows stay apart by balance side: leaf accounts of both sides under one first-level account
-- give separate opening, voucher, month-total and cumulative rows, and each row's balance is on
-- its own side, over every row of the first-level account.

-- Opening balances per first-level account and side.
CREATE VIEW Zbzz2 AS
SELECT b.dm AS kjdm, a.kjfx, a.year, a.month,
       round(sum(a.jfje), 2) AS jfHJ, round(sum(a.dfje), 2) AS dfHJ
FROM yeGL4y a INNER JOIN kjkmGL b ON b.jc = 1 AND left(a.kjdm, len(b.dm)) = b.dm
GROUP BY b.dm, a.kjfx, a.year, a.month;

CREATE VIEW Zbzz3 AS
SELECT kjdm, iif(month = 1, 0, 1) AS flag, kjfx, year, month, 0 AS day, 0 AS pzh, 0 AS fjs,
       iif(month = 1, '上年结转', '上月结转') AS zy, jfHJ AS jfje, dfHJ AS dfje
FROM Zbzz2;

-- The voucher rows per first-level account: one row per voucher, side and summary.
CREATE VIEW Zbzz4 AS
WITH codes AS MATERIALIZED (
    SELECT c.kjdm, b.dm AS kjdm1
    FROM (SELECT DISTINCT kjdm FROM _1km1y_pzGL) c
    INNER JOIN kjkmGL b ON b.jc = 1 AND left(c.kjdm, len(b.dm)) = b.dm)
SELECT m.kjdm1 AS kjdm, 3 AS flag, a.kjfx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy,
       round(sum(a.jfJE), 2) AS jfjehj, round(sum(a.dfJE), 2) AS dfjehj
FROM _1km1yx_pzGL a INNER JOIN codes m ON a.kjdm = m.kjdm
GROUP BY m.kjdm1, a.kjfx, a.year, a.month, a.day, a.pzh, a.fjs, a.zy;

CREATE VIEW Zbzz5 AS
SELECT * FROM Zbzz3
UNION ALL
SELECT * FROM Zbzz4;

CREATE VIEW Zbzz6 AS
SELECT kjdm, flag, kjfx, year, month, day, pzh, fjs, zy, jfje, dfje,
       round(iif(kjfx = 0, sum(jfje) OVER w - sum(dfje) OVER w,
                 sum(dfje) OVER w - sum(jfje) OVER w), 2) AS yeje
FROM Zbzz5
WINDOW w AS (PARTITION BY kjdm ORDER BY month, pzh, zy COLLATE GBK
             RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

CREATE VIEW Zbzz7 AS
SELECT kjdm, flag, kjfx, year, month, day, pzh, fjs, zy,
       iif(flag = 0 OR flag = 1, 0, jfje) AS jfje, iif(flag = 0 OR flag = 1, 0, dfje) AS dfje, yeje
FROM Zbzz6;

-- The month totals per first-level account and side.
CREATE VIEW Zbzz8 AS
WITH codes AS MATERIALIZED (
    SELECT c.kjdm, b.dm AS kjdm1
    FROM (SELECT DISTINCT kjdm FROM _1km1y_pzGL) c
    INNER JOIN kjkmGL b ON b.jc = 1 AND left(c.kjdm, len(b.dm)) = b.dm)
SELECT m.kjdm1 AS kjdm, a.kjfx, a.year, a.month,
       round(sum(a.jfJE), 2) AS jfjeHJ, round(sum(a.dfJE), 2) AS dfjeHJ
FROM _1km1yx_pzGL a INNER JOIN codes m ON a.kjdm = m.kjdm
GROUP BY m.kjdm1, a.kjfx, a.year, a.month;

CREATE VIEW Zbzz9_1 AS
SELECT b.dm AS kjdm, a.kjfx, a.year, a.month,
       a.jfjeLJ AS jfje, a.dfjeLJ AS dfje
FROM _1km1yx_yeGL a INNER JOIN kjkmGL b ON b.jc = 1 AND left(a.kjdm, len(b.dm)) = b.dm
UNION ALL
SELECT kjdm, kjfx, year, month, jfjeHJ, dfjeHJ FROM Zbzz8;

CREATE VIEW Zbzz9 AS
SELECT year, month, kjfx, kjdm, sum(jfje) AS jfjeHJ, sum(dfje) AS dfjeHJ
FROM Zbzz9_1
GROUP BY year, month, kjfx, kjdm;

-- The cumulative totals, over both sides of the first-level account, rounded.
CREATE VIEW Zbzz10 AS
SELECT kjdm, kjfx, year, month,
       round(sum(jfjeHJ) OVER w, 2) AS jfje, round(sum(dfjeHJ) OVER w, 2) AS dfje
FROM Zbzz9
WINDOW w AS (PARTITION BY kjdm ORDER BY month
             RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

CREATE VIEW Zbzz11 AS
SELECT kjdm, 8 AS flag, kjfx, year, month, 0 AS day, 0 AS pzh, 0 AS fjs, '月    计' AS zy,
       jfjeHJ AS jfje, dfjeHJ AS dfje
FROM Zbzz8
UNION ALL
SELECT kjdm, 9 AS flag, kjfx, year, month, 0 AS day, 0 AS pzh, 0 AS fjs, '累    计' AS zy,
       jfje, dfje
FROM Zbzz10;

CREATE VIEW Zbzz12 AS
SELECT *, 0 AS yeje FROM Zbzz11;

-- The general ledger (the rows of the two sides of a first-level account after one another by
-- side): the rows of Zbzz7 UNION ALL Zbzz12 in the order kjdm, year, month, flag, pzh,
-- zy COLLATE GBK, kjfx.  The function ledger_zz computes them by those rules in one pass over
-- the year's lines of the range, read from the index pzGL_year_kjdm alone
-- (core/db/LedgerTables.h); the rows come in ledger order, and a reader that orders them so gets
-- them without a sort.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW Zbzz13 AS
SELECT kjdm, flag, kjfx, year, month, day, pzh, fjs, zy, jfje, dfje, yeje
FROM ledger_zz(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'));

CREATE VIEW Zbzz16 AS
SELECT kjdm, flag, kjfx, year AS 年, month AS 月, day AS 日, pzh AS 凭证号, fjs AS 附件数,
       zy AS 摘要, jfje AS 借方金额, dfje AS 贷方金额, yeje AS 余额
FROM Zbzz13
ORDER BY kjdm, 年, 月, flag, 凭证号, 摘要 COLLATE GBK, kjfx;
