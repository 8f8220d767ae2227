-- Saved queries of the account-set database: the voucher totals of one year per month, voucher,
-- account and item (JD_), the voucher-number statistics of every year (Pzh_), and the listings of
-- the opening rows (YE_NC_).  Conventions: 10-accounts.sql.
--
-- Parameters of the JD_ and YE_NC_ queries, in binding order: myKjdm1, myKjdm2, myYear
-- (20-selections.sql); the Pzh_ queries have none.  Amounts are rounded to 2 decimals,
-- quantities to 4.
--
-- Debit and credit totals are compared in whole cents: two totals differ when their rounded
-- values differ by a cent or more, never by the binary remainder of a double, and a side without
-- any amount counts as 0.
--
-- A first-level total takes each code to the level-1 account whose code begins it; a line or
-- opening row under no level-1 account of the chart (its account missing from the chart) stays
-- in the totals under its own code, without a name.
--
-- The totals per month, account and item read the voucher lines as their month sums (pzYjGL,
-- see 40-balances.sql): the sums in whole ten-thousandths, so that a total is exact whatever
-- the order of its lines, and the number of lines holding a value (a total of lines that all
-- hold Null is Null), found, grouped and ordered by their key columns.  The totals per voucher
-- read the lines themselves.

-- Voucher totals per month.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_YM AS
SELECT year, month,
       round(iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL), 2) AS dfjeHJ
FROM pzYjGL
WHERE (keyYear = qp('myYear'))
  AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
GROUP BY keyYear, keyMonth
ORDER BY keyYear, keyMonth;

-- The months whose debits and credits differ.
CREATE VIEW JD_YM_Not AS
SELECT * FROM JD_YM
WHERE CAST(round(iif(jfjeHJ IS NULL, 0, jfjeHJ) * 100) AS INTEGER)
   <> CAST(round(iif(dfjeHJ IS NULL, 0, dfjeHJ) * 100) AS INTEGER)
ORDER BY year, month;

-- Voucher totals per voucher.
CREATE VIEW JD_YM_Pzh AS
SELECT year, month, pzh, round(sum(jfJE), 2) AS jfjeHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1y_pzGL
GROUP BY year, month, pzh
ORDER BY year, month, pzh;

-- The unbalanced vouchers.
CREATE VIEW JD_YM_Pzh_Not AS
SELECT * FROM JD_YM_Pzh
WHERE CAST(round(iif(jfjeHJ IS NULL, 0, jfjeHJ) * 100) AS INTEGER)
   <> CAST(round(iif(dfjeHJ IS NULL, 0, dfjeHJ) * 100) AS INTEGER)
ORDER BY year, month, pzh;

-- Voucher totals per month and first-level account: the totals per month and code go to the
-- level-1 accounts whose code begins the code (letter case aside), a code under none staying
-- under its own code without a name.  Computed in one pass over the year's month sums by the
-- function totals_ymzz (core/db/MonthTotals.h), which gives the rows this chain of steps gave:
--     a: per month and code (letter case aside), total(jfJE4), sum(jfJEn), total(dfJE4),
--        sum(dfJEn) of the sums of the code range and year, with the year, month and kjdm of the
--        first sum in the order they are kept;
--     f: each code of a paired with every jc = 1 row of kjkmGL whose dm equals the code's first
--        length(dm) characters;
--     a LEFT JOIN f on the code, grouped by year, month, iif(f.dm IS NULL, a.kjdm, f.dm) and
--        f.mc, with round(iif(sum(jfjen) > 0, total(jfje4) / 10000.0, NULL), 2) for each side.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_YM_Kmzz AS
SELECT year, month, kjdm, mc, jfjeHJ, dfjeHJ
FROM totals_ymzz(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'))
ORDER BY year, month, kjdm;

-- Voucher totals per month and account.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_YM_Kmmx0 AS
SELECT year, month, kjdm,
       round(iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL), 2) AS dfjeHJ
FROM pzYjGL
WHERE (keyYear = qp('myYear'))
  AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
GROUP BY keyYear, keyMonth, keyKjdm
ORDER BY keyYear, keyMonth, keyKjdm;

CREATE VIEW JD_YM_Kmmx1 AS
SELECT a.*, b.mc AS mc
FROM JD_YM_Kmmx0 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY a.year, a.month, a.kjdm;

-- Voucher totals per month, account and item, with quantities.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_YM_Kmfz0 AS
SELECT year, month, kjdm, fzdm1,
       round(iif(sum(jfSLn) > 0, total(jfSL4) / 10000.0, NULL), 4) AS jfslHJ,
       round(iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(dfSLn) > 0, total(dfSL4) / 10000.0, NULL), 4) AS dfslHJ,
       round(iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL), 2) AS dfjeHJ
FROM pzYjGL
WHERE (keyYear = qp('myYear'))
  AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
GROUP BY keyYear, keyMonth, keyKjdm, keyFzdm1
ORDER BY keyYear, keyMonth, keyKjdm, keyFzdm1;

CREATE VIEW JD_YM_Kmfz1_1 AS
SELECT a.*, b.mc AS kjkmmc
FROM JD_YM_Kmfz0 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY a.year, a.month, a.kjdm, a.fzdm1;

CREATE VIEW JD_YM_Kmfz1 AS
SELECT c.*, d.mc AS fzkmmc, d.dwmc AS fzkmdwmc, d.bh AS fzkmbh, d.sx AS fzkmsx
FROM JD_YM_Kmfz1_1 c LEFT JOIN fzkmGL d ON c.fzdm1 = d.id
ORDER BY c.year, c.month, c.kjdm, c.fzdm1;

-- The same totals for the whole year (no month).
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_Y_Kmzz AS
WITH a AS MATERIALIZED (
    SELECT year, kjdm, total(jfJE4) AS jfje4, sum(jfJEn) AS jfjen, total(dfJE4) AS dfje4,
           sum(dfJEn) AS dfjen
    FROM pzYjGL
    WHERE (keyYear = qp('myYear'))
      AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
    GROUP BY keyYear, keyKjdm),
f AS MATERIALIZED (
    SELECT c.kjdm AS code, b.dm, b.mc
    FROM (SELECT DISTINCT kjdm FROM a) c
    JOIN (SELECT DISTINCT length(dm) AS n FROM kjkmGL WHERE jc = 1) l
    JOIN kjkmGL b ON (b.jc = 1) AND (b.dm = substr(c.kjdm, 1, l.n)))
SELECT a.year, iif(f.dm IS NULL, a.kjdm, f.dm) AS kjdm, f.mc,
       round(iif(sum(a.jfjen) > 0, total(a.jfje4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(a.dfjen) > 0, total(a.dfje4) / 10000.0, NULL), 2) AS dfjeHJ
FROM a LEFT JOIN f ON f.code = a.kjdm
GROUP BY a.year, iif(f.dm IS NULL, a.kjdm, f.dm), f.mc
ORDER BY year, kjdm;

PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_Y_Kmmx0 AS
SELECT year, kjdm,
       round(iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL), 2) AS dfjeHJ
FROM pzYjGL
WHERE (keyYear = qp('myYear'))
  AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
GROUP BY keyYear, keyKjdm
ORDER BY keyYear, keyKjdm;

CREATE VIEW JD_Y_Kmmx1 AS
SELECT a.*, b.mc AS mc
FROM JD_Y_Kmmx0 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY a.year, a.kjdm;

PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW JD_Y_Kmfz0 AS
SELECT year, kjdm, fzdm1,
       round(iif(sum(jfSLn) > 0, total(jfSL4) / 10000.0, NULL), 4) AS jfslHJ,
       round(iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL), 2) AS jfjeHJ,
       round(iif(sum(dfSLn) > 0, total(dfSL4) / 10000.0, NULL), 4) AS dfslHJ,
       round(iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL), 2) AS dfjeHJ
FROM pzYjGL
WHERE (keyYear = qp('myYear'))
  AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
GROUP BY keyYear, keyKjdm, keyFzdm1
ORDER BY keyYear, keyKjdm, keyFzdm1;

CREATE VIEW JD_Y_Kmfz1_1 AS
SELECT a.*, b.mc AS kjkmmc
FROM JD_Y_Kmfz0 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY a.year, a.kjdm, a.fzdm1;

CREATE VIEW JD_Y_Kmfz1 AS
SELECT c.*, d.mc AS fzkmmc, d.dwmc AS fzkmdwmc, d.bh AS fzkmbh, d.sx AS fzkmsx
FROM JD_Y_Kmfz1_1 c LEFT JOIN fzkmGL d ON c.fzdm1 = d.id
ORDER BY c.year, c.kjdm, c.fzdm1;

-- The vouchers of every year and month, each once.
CREATE VIEW Pzh_YMPzhALL AS
SELECT DISTINCT year, month, pzh FROM pzGL
ORDER BY year, month, pzh;

-- Every line with a voucher number of 0 or below, once per line.
CREATE VIEW Pzh_YMPzhIllegal AS
SELECT year, month, pzh FROM pzGL
WHERE pzh <= 0
ORDER BY year, month, pzh;

-- The highest voucher number and the number of vouchers of each month; a month whose highest
-- number exceeds its count has a gap in its numbers.
CREATE VIEW pzh_YMPzhSum_1 AS
SELECT year, month, max(pzh) AS pzhMax FROM pzGL
GROUP BY year, month
ORDER BY year, month;

CREATE VIEW pzh_YMPzhSum_2 AS
SELECT year, month, count(*) AS pzhSum FROM Pzh_YMPzhALL
GROUP BY year, month
ORDER BY year, month;

CREATE VIEW Pzh_YMPzhSum AS
SELECT a.year, a.month, a.pzhMax, b.pzhSum
FROM pzh_YMPzhSum_1 a LEFT JOIN pzh_YMPzhSum_2 b ON (a.year = b.year) AND (a.month = b.month)
ORDER BY a.year, a.month;

-- The opening rows with the account's balance side and full name, and the item's name and unit.
CREATE VIEW YE_NC_Kmfz1_1 AS
SELECT a.*, b.mc AS kjkmmc
FROM _1km1yx_yeGL a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm;

CREATE VIEW YE_NC_Kmfz1 AS
SELECT c.*, d.mc AS fzkmmc, d.dwmc AS fzkmdwmc
FROM YE_NC_Kmfz1_1 c LEFT JOIN fzkmGL d ON c.fzdm1 = d.id
ORDER BY c.year, c.month, c.kjdm, fzkmmc COLLATE GBK;

-- The opening rows per account.
CREATE VIEW YE_NC_Kmmx1 AS
SELECT a.year, a.month, a.kjdm AS dm, b.mc, a.kjfx,
       round(sum(a.ncJE), 2) AS ncje1, round(sum(a.jfjeLJ), 2) AS jfjelj1,
       round(sum(a.dfjeLJ), 2) AS dfjelj1, round(sum(a.JE), 2) AS je1
FROM _1km1yx_yeGL a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
GROUP BY a.year, a.month, a.kjdm, b.mc, a.kjfx
ORDER BY year, month, dm, kjfx;

-- The opening rows per first-level account and balance side.
CREATE VIEW YE_NC_Kmzz1 AS
SELECT a.year, a.month, iif(b.dm IS NULL, a.kjdm, b.dm) AS dm, b.mc, a.kjfx,
       round(sum(a.ncJE), 2) AS ncje1, round(sum(a.jfjeLJ), 2) AS jfjelj1,
       round(sum(a.dfjeLJ), 2) AS dfjelj1, round(sum(a.JE), 2) AS je1
FROM _1km1yx_yeGL a LEFT JOIN kjkmGL b ON b.jc = 1 AND left(a.kjdm, len(b.dm)) = b.dm
GROUP BY a.year, a.month, iif(b.dm IS NULL, a.kjdm, b.dm), b.mc, a.kjfx
ORDER BY year, month, dm, kjfx;

-- The opening trial balance per year and month: the debit-side balances against the
-- credit-side ones.
CREATE VIEW YE_NC_YM AS
SELECT year, month,
       round(sum(ncjfje), 2) AS ncjfYE, round(sum(ncdfje), 2) AS ncdfYE,
       round(sum(jfjeLJ1), 2) AS jfLJ, round(sum(dfjeLJ1), 2) AS dfLJ,
       round(sum(jfje), 2) AS jfYE, round(sum(dfje), 2) AS dfYE
FROM yeGL3s
GROUP BY year, month
ORDER BY year, month;
