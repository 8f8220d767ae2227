-- Saved queries of the account-set database: the ledger of an account and an auxiliary item with
-- quantities and unit prices (Zbmf14), with the counter-party's name (Zbmf15), and the
-- fixed-asset rows of it (gdzc_mx1).  Parameters: myKjdm1, myKjdm2, myYear (20-selections.sql);
-- flags as in 30-ledger-detail.sql.
--
-- One row per voucher line.  Quantity columns hold the quantity of a quantity account or the
-- foreign amount of an item in a foreign currency; quantities are rounded to 4 decimals, amounts
-- to 2.  The running balances are window sums over the rows of the same account and item in the
-- order (month, pzh, XhinPzh), peers included.  Rows that are not voucher rows have fzdm2 0 and
-- one blank in qtxx1 and qtxx2.

-- The opening rows, one per account, item, side and attribute.
CREATE VIEW Zbmf3 AS
SELECT kjdm, fzdm1, iif(month = 1, 0, 1) AS flag, kjfx, kjsx, year, month, 0 AS day, 0 AS pzh,
       0 AS XhinPzh, 0 AS fjs, iif(month = 1, '上年结转', '上月结转') AS zy, 0 AS fzdm2,
       ' ' AS qtxx1, ' ' AS qtxx2, jfsl, jfje, dfsl, dfje
FROM yeGL4y;

-- Every voucher line as one row.
CREATE VIEW Zbmf4 AS
SELECT kjdm, fzdm1, 3 AS flag, kjfx, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2,
       qtxx1, qtxx2, jfSL AS jfsl, jfJE AS jfje, dfSL AS dfsl, dfJE AS dfje
FROM _1km1yx_pzGL;

CREATE VIEW Zbmf5 AS
SELECT * FROM Zbmf3
UNION ALL
SELECT * FROM Zbmf4;

-- The quantity and amount balances after each row, on the row's own side.
CREATE VIEW Zbmf6 AS
SELECT kjdm, fzdm1, flag, kjfx, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1,
       qtxx2, jfsl, jfje, dfsl, dfje,
       round(iif(kjfx = 0, sum(jfsl) OVER w - sum(dfsl) OVER w,
                 sum(dfsl) OVER w - sum(jfsl) OVER w), 4) AS yesl,
       round(iif(kjfx = 0, sum(jfje) OVER w - sum(dfje) OVER w,
                 sum(dfje) OVER w - sum(jfje) OVER w), 2) AS yeje
FROM Zbmf5
WINDOW w AS (PARTITION BY kjdm, fzdm1 ORDER BY month, pzh, XhinPzh
             RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

-- The opening rows lose their quantities and amounts; rows that are alike in every column are
-- shown once (UNION).
CREATE VIEW Zbmf7 AS
SELECT kjdm, fzdm1, flag, kjfx, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1,
       qtxx2, 0 AS jfsl, 0 AS jfje, 0 AS dfsl, 0 AS dfje, yesl, yeje
FROM Zbmf6 WHERE flag = 0 OR flag = 1
UNION
SELECT * FROM Zbmf6 WHERE flag <> 0 AND flag <> 1;

-- The month totals per account and item.
CREATE VIEW Zbmf8 AS
SELECT kjdm, fzdm1, kjfx, kjsx, year, month,
       round(sum(jfSL), 4) AS jfslHJ, round(sum(jfJE), 2) AS jfjeHJ,
       round(sum(dfSL), 4) AS dfslHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1yx_pzGL
GROUP BY kjdm, fzdm1, kjfx, kjsx, year, month;

CREATE VIEW Zbmf9_1 AS
SELECT kjdm, fzdm1, kjfx, kjsx, year, month, jfslLJ AS jfsl, jfjeLJ AS jfje, dfslLJ AS dfsl,
       dfjeLJ AS dfje
FROM _1km1yx_yeGL
UNION ALL
SELECT kjdm, fzdm1, kjfx, kjsx, year, month, jfslHJ, jfjeHJ, dfslHJ, dfjeHJ FROM Zbmf8;

CREATE VIEW Zbmf9 AS
SELECT year, month, kjfx, kjsx, kjdm, fzdm1,
       sum(jfsl) AS jfslHJ, sum(jfje) AS jfjeHJ, sum(dfsl) AS dfslHJ, sum(dfje) AS dfjeHJ
FROM Zbmf9_1
GROUP BY year, month, kjfx, kjsx, kjdm, fzdm1;

-- The cumulative totals per account and item, rounded.
CREATE VIEW Zbmf10 AS
SELECT kjdm, fzdm1, kjfx, kjsx, year, month,
       round(sum(jfslHJ) OVER w, 4) AS jfsl, round(sum(jfjeHJ) OVER w, 2) AS jfje,
       round(sum(dfslHJ) OVER w, 4) AS dfsl, round(sum(dfjeHJ) OVER w, 2) AS dfje
FROM Zbmf9
WINDOW w AS (PARTITION BY kjdm, fzdm1 ORDER BY month
             RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

CREATE VIEW Zbmf11 AS
SELECT kjdm, fzdm1, 8 AS flag, kjfx, kjsx, year, month, 0 AS day, 0 AS pzh, 0 AS XhinPzh,
       0 AS fjs, '月    计' AS zy, 0 AS fzdm2, ' ' AS qtxx1, ' ' AS qtxx2,
       jfslHJ AS jfsl, jfjeHJ AS jfje, dfslHJ AS dfsl, dfjeHJ AS dfje
FROM Zbmf8
UNION ALL
SELECT kjdm, fzdm1, 9 AS flag, kjfx, kjsx, year, month, 0 AS day, 0 AS pzh, 0 AS XhinPzh,
       0 AS fjs, '累    计' AS zy, 0 AS fzdm2, ' ' AS qtxx1, ' ' AS qtxx2,
       jfsl, jfje, dfsl, dfje
FROM Zbmf10;

CREATE VIEW Zbmf12 AS
SELECT *, 0 AS yesl, 0 AS yeje FROM Zbmf11;

-- The rows of Zbmf7 UNION ALL Zbmf12 in the order kjdm, fzdm1, year, month, flag, pzh,
-- XhinPzh.  The function ledger_mf computes them by those rules in one pass over the year's
-- lines of the range (core/db/ItemLedger.h); the rows come in that order, and a statement that
-- asks for one item (fzdm1 = x) gets them computed from that item's lines alone.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW Zbmf13 AS
SELECT kjdm, fzdm1, flag, kjfx, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1,
       qtxx2, jfsl, jfje, dfsl, dfje, yesl, yeje
FROM ledger_mf(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'));

-- The ledger with unit prices (0 where the quantity is 0): debit, credit and balance.
CREATE VIEW Zbmf14 AS
SELECT kjdm, fzdm1, flag, kjfx, kjsx, year, month, day, pzh, XhinPzh, fjs, zy, fzdm2, qtxx1,
       qtxx2, jfsl, iif(jfsl <> 0, round(CAST(jfje AS REAL) / jfsl, 4), 0) AS jfdj, jfje,
       dfsl, iif(dfsl <> 0, round(CAST(dfje AS REAL) / dfsl, 4), 0) AS dfdj, dfje,
       yesl, iif(yesl <> 0, round(CAST(yeje AS REAL) / yesl, 4), 0) AS yedj, yeje
FROM Zbmf13
ORDER BY kjdm, fzdm1, year, month, flag, pzh, XhinPzh;

-- The same with the name of the counter-party (fzdm2), for the cash and bank journal.
CREATE VIEW Zbmf15 AS
SELECT a.*, b.mc AS fzkmmc2
FROM Zbmf14 a LEFT JOIN fzkmGL b ON a.fzdm2 = b.id
ORDER BY a.kjdm, a.fzdm1, a.year, a.month, a.flag, a.pzh, a.XhinPzh;

CREATE VIEW Zbmf16 AS
SELECT kjdm, fzdm1, flag, kjfx, year AS 年, month AS 月, day AS 日, pzh AS 凭证号,
       XhinPzh AS 号内序号, fjs AS 附件数, zy AS 摘要, fzdm2, fzkmmc2 AS 日记帐对方单位,
       qtxx1 AS 票据名称, qtxx2 AS 票据号码, jfsl, jfdj, jfje AS 借方金额, dfsl, dfdj,
       dfje AS 贷方金额, yesl, yedj, yeje AS 余额
FROM Zbmf15
ORDER BY kjdm, fzdm1, 年, 月, flag, 凭证号, 号内序号;

-- The rows of the fixed-asset cost and depreciation accounts, by asset (for one asset and
-- month, the rows of the cost account and of the depreciation account by code).
CREATE VIEW gdzc_mx1 AS
SELECT * FROM Zbmf14
WHERE (kjsx = 13) OR (kjsx = 14)
ORDER BY fzdm1, year, month, flag, pzh, XhinPzh, kjdm;
