-- Saved queries of the account-set database: the balance of every account and item of a code
-- range at the end of a month, with the month's and the year-to-date movements (JDY_YM_Kmfz5 and
-- the views on it: per leaf account, per first-level account, with names), and the foreign
-- balances of the exchange gain-or-loss voucher.  Conventions: 10-accounts.sql.
--
-- Parameters of everything here, in binding order: myKjdm1, myKjdm2 (the code range), myYear,
-- myMonth.  Quantities (and foreign amounts) are rounded to 4 decimals, amounts to 2.
--
-- The month-end balance is the year opening (ncSL, ncJE of the year's opening row) plus the
-- year-to-date debits minus credits for a debit-side account, plus credits minus debits for any
-- other (a credit-side account, or one missing from the chart, whose kjfx is Null).  The
-- year-to-date movements are the voucher lines of the year up to the month and, once the opening
-- row's month is reached, the movements before that month that the opening row carries (an
-- account set started in April has its January to March in the April opening row: for January
-- to March the balance is the year opening alone).
--
-- A key (kjdm, fzdm1) is every account and item with an opening row in the year or a voucher
-- line (or opening row) up to the month.  Keys are matched with IS (and grouped, where Nulls
-- are alike), so that a line without an item value (Null fzdm1) keeps its amounts under its own
-- key rather than losing them.
--
-- The voucher lines are read as their month sums (pzYjGL, kept in step with pzGL by its
-- triggers, core/db/DbSchema.h): per year, month, code and item, the sums in whole
-- ten-thousandths (jfSL4, ...) and the number of lines holding a value (jfSLn, ...); a sum of
-- lines that all hold Null is Null.  The sums are added up with total(), exact up to 2^53
-- ten-thousandths, which never fails where a line holds an absurd figure.  They are found,
-- grouped and ordered by their key columns keyYear, keyMonth, keyKjdm, keyFzdm1 (in the order
-- they are kept, so without a sort; a Null is kept there as minus infinity, which no year selects
-- and a month range leaves out from below, or for a code as the empty blob, which no code range
-- selects) and read by year, month, kjdm and fzdm1 as the lines hold them.  Codes that differ in
-- letter case only are one code, as the lines' codes compare.

-- The month's movements per account and item.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short, myMonth Short;
CREATE VIEW JDY_YM_Kmfz1 AS
SELECT year, kjdm, fzdm1,
       round(iif(sum(jfSLn) > 0, total(jfSL4) / 10000.0, NULL), 4) AS jfslYJ,
       round(iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL), 2) AS jfjeYJ,
       round(iif(sum(dfSLn) > 0, total(dfSL4) / 10000.0, NULL), 4) AS dfslYJ,
       round(iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL), 2) AS dfjeYJ
FROM pzYjGL
WHERE (keyYear = qp('myYear')) AND (keyMonth = qp('myMonth'))
  AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
GROUP BY keyYear, keyKjdm, keyFzdm1
ORDER BY keyYear, keyKjdm, keyFzdm1;

-- The voucher lines of the year up to the month, and the opening rows up to the month with the
-- movements of their year before their month as amounts.
CREATE VIEW JDY_YM_Kmfz2_1 AS
SELECT a.year, a.kjdm, a.fzdm1, a.jfSL AS jfsl, a.jfJE AS jfje, a.dfSL AS dfsl, a.dfJE AS dfje
FROM _1km1y_pzGL a
WHERE (a.year = qp('myYear')) AND (a.month <= qp('myMonth'))
UNION ALL
SELECT b.year, b.kjdm, b.fzdm1, b.jfslLJ AS jfsl, b.jfjeLJ AS jfje, b.dfslLJ AS dfsl,
       b.dfjeLJ AS dfje
FROM _1km1y_yeGL b
WHERE (b.year = qp('myYear')) AND (b.month <= qp('myMonth'));

-- The movements from January through the month: the rows of JDY_YM_Kmfz2_1 added up, the
-- voucher lines read as their month sums.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short, myMonth Short;
CREATE VIEW JDY_YM_Kmfz2 AS
SELECT c.year, c.kjdm, c.fzdm1,
       round(sum(c.jfsl), 4) AS jfslLJ, round(sum(c.jfje), 2) AS jfjeLJ,
       round(sum(c.dfsl), 4) AS dfslLJ, round(sum(c.dfje), 2) AS dfjeLJ
FROM (SELECT year, kjdm, fzdm1,
             iif(sum(jfSLn) > 0, total(jfSL4) / 10000.0, NULL) AS jfsl,
             iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL) AS jfje,
             iif(sum(dfSLn) > 0, total(dfSL4) / 10000.0, NULL) AS dfsl,
             iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL) AS dfje
      FROM pzYjGL
      WHERE (keyYear = qp('myYear')) AND (keyMonth > -9e999) AND (keyMonth <= qp('myMonth'))
        AND (keyKjdm >= qp('myKjdm1')) AND (keyKjdm <= qp('myKjdm2'))
      GROUP BY keyYear, keyKjdm, keyFzdm1
      UNION ALL
      SELECT b.year, b.kjdm, b.fzdm1, b.jfslLJ, b.jfjeLJ, b.dfslLJ, b.dfjeLJ
      FROM _1km1y_yeGL b
      WHERE (b.year = qp('myYear')) AND (b.month <= qp('myMonth'))) c
GROUP BY c.year, c.kjdm, c.fzdm1
ORDER BY c.year, c.kjdm, c.fzdm1;

-- The keys, each once.
CREATE VIEW JDY_YM_Kmfz3_1 AS
SELECT kjdm, fzdm1 FROM _1km1y_yeGL
UNION
SELECT kjdm, fzdm1 FROM JDY_YM_Kmfz1
UNION
SELECT kjdm, fzdm1 FROM JDY_YM_Kmfz2;

-- Every key with its year opening and its balance at the start of the opening row's month.
CREATE VIEW JDY_YM_Kmfz3_2 AS
SELECT a.kjdm, a.fzdm1, b.ncSL, b.ncJE, b.SL, b.JE
FROM JDY_YM_Kmfz3_1 a LEFT JOIN _1km1y_yeGL b ON (a.kjdm IS b.kjdm) AND (a.fzdm1 IS b.fzdm1);

-- ... with the month's movements.
CREATE VIEW JDY_YM_Kmfz3_3 AS
SELECT a.*, b.jfslYJ, b.jfjeYJ, b.dfslYJ, b.dfjeYJ
FROM JDY_YM_Kmfz3_2 a LEFT JOIN JDY_YM_Kmfz1 b ON (a.kjdm IS b.kjdm) AND (a.fzdm1 IS b.fzdm1);

-- ... with the year-to-date movements: the rows of JDY_YM_Kmfz3_3 joined with JDY_YM_Kmfz2.
-- Computed in one pass over the year's month sums up to the month and the year's opening rows by
-- the function balance_ym (core/db/MonthBalances.h), which gives the same rows: the keys are
-- those of the opening rows and of the lines up to the month (the month's lines are among
-- them); a key's year opening and balance at the start of the opening row's month come from its
-- opening row (Null without one), its month's movements from its lines of the month, its
-- year-to-date movements from its lines up to the month and the earlier movements of its
-- opening row once the row's month is reached (each Null when nothing counts).  Two opening rows
-- of one key in one year (which the data check removes) give one row with both added up.  The
-- rows come in the order kjdm, fzdm1.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short, myMonth Short;
CREATE VIEW JDY_YM_Kmfz3 AS
SELECT year, month, kjdm, fzdm1, ncSL, ncJE, SL, JE, jfslYJ, jfjeYJ, dfslYJ, dfjeYJ,
       jfslLJ, jfjeLJ, dfslLJ, dfjeLJ
FROM balance_ym(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'), qp('myMonth'));

-- ... with the category, balance side, attribute and monetary flag of the account: the rows of
-- JDY_YM_Kmfz3 joined with the chart (kjkmGL, on the code), computed by balance_ymx in the same
-- pass.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short, myMonth Short;
CREATE VIEW JDY_YM_Kmfz4 AS
SELECT year, month, kjdm, fzdm1, ncSL, ncJE, SL, JE, jfslYJ, jfjeYJ, dfslYJ, dfjeYJ,
       jfslLJ, jfjeLJ, dfslLJ, dfjeLJ, kjlb, kjfx, kjsx, kjhb
FROM balance_ymx(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'), qp('myMonth'));

-- ... with the quantity and amount balance at the end of the month, every Null taken as 0:
--     slYE = round(iif(kjfx = 0, ncSL + jfslLJ - dfslLJ, ncSL - jfslLJ + dfslLJ), 4)
--     jeYE = round(iif(kjfx = 0, ncJE + jfjeLJ - dfjeLJ, ncJE - jfjeLJ + dfjeLJ), 2)
-- (a whole number where every figure is one), computed by balance_ymx in the same pass.
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short, myMonth Short;
CREATE VIEW JDY_YM_Kmfz5 AS
SELECT year, month, kjdm, fzdm1, ncSL, ncJE, SL, JE, jfslYJ, jfjeYJ, dfslYJ, dfjeYJ,
       jfslLJ, jfjeLJ, dfslLJ, dfjeLJ, kjlb, kjfx, kjsx, kjhb, slYE, jeYE
FROM balance_ymx(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'), qp('myMonth'))
ORDER BY kjdm, fzdm1;

-- ... with the account's full name.
CREATE VIEW JDY_YM_Kmfz6_1 AS
SELECT a.*, b.mc AS kjkmmc
FROM JDY_YM_Kmfz5 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY a.kjdm, a.fzdm1;

-- ... with the item's name, unit, kind and foreign-currency flag.
CREATE VIEW JDY_YM_Kmfz6 AS
SELECT c.*, d.mc AS fzkmmc, d.dwmc AS fzkmdwmc, d.bh AS fzkmbh, d.sx AS fzkmsx
FROM JDY_YM_Kmfz6_1 c LEFT JOIN fzkmGL d ON c.fzdm1 = d.id
ORDER BY c.kjdm, c.fzdm1;

CREATE VIEW JDY_YM_Kmfz7 AS
SELECT year AS 年, kjdm AS 科目代码, kjkmmc AS 科目名称, fzdm1 AS 辅助代码,
       fzkmmc AS 辅助科目名称, kjfx AS 余额方向, ncJE AS 年初余额, jfjeYJ AS 借方月计,
       dfjeYJ AS 贷方月计, jfjeLJ AS 借方累计, dfjeLJ AS 贷方累计, jeYE AS 余额,
       ncSL AS 年初数量或外币余额, jfslYJ AS 借方数量或外币月计, dfslYJ AS 贷方数量或外币月计,
       jfslLJ AS 借方数量或外币累计, dfslLJ AS 贷方数量或外币累计, slYE AS 数量或外币余额
FROM JDY_YM_Kmfz6
ORDER BY 科目代码, 辅助代码;

-- The balances per leaf account (the items added up).
CREATE VIEW JDY_YM_Kmmx1 AS
SELECT year, kjdm, kjlb, kjfx, kjsx, month,
       round(sum(ncJE), 2) AS ncYE0, round(sum(jfjeYJ), 2) AS jfYJ, round(sum(dfjeYJ), 2) AS dfYJ,
       round(sum(jfjeLJ), 2) AS jfLJ, round(sum(dfjeLJ), 2) AS dfLJ, round(sum(jeYE), 2) AS YE,
       round(sum(JE), 2) AS ncYE1
FROM JDY_YM_Kmfz5
GROUP BY year, month, kjdm, kjlb, kjfx, kjsx
ORDER BY year, month, kjdm, kjlb, kjfx, kjsx;

-- The balance table at leaf level.
CREATE VIEW JDY_YM_Kmmx2 AS
SELECT a.year AS 年, a.kjdm AS 科目代码, b.mc AS 科目名称, a.kjfx AS 余额方向,
       a.ncYE0 AS 年初余额, a.jfYJ AS 借方月计, a.dfYJ AS 贷方月计, a.jfLJ AS 借方累计,
       a.dfLJ AS 贷方累计, a.YE AS 余额
FROM JDY_YM_Kmmx1 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY 年, 科目代码, 余额方向;

-- The balances per first-level account and balance side: a row's first-level account is the
-- level-1 account whose code begins the row's code (letter case aside).  A row under no level-1
-- account of the chart (its account missing from the chart) stays in the totals under its own
-- code, without a name.  Computed from the rows of JDY_YM_Kmfz5 in the same pass by the function
-- balance_ymzz (core/db/MonthBalances.h), as these steps spell it out:
-- 1. the rows of JDY_YM_Kmfz5 added up per code (letter case aside, the spelling of the code's
--    first row) and kjfx: ncJE, jfjeYJ, dfjeYJ, jfjeLJ, dfjeLJ, jeYE, JE with sum();
-- 2. each such row goes to every level-1 row of the chart (jc = 1) whose code begins its code
--    (a code the chart holds twice counts it twice), or stays under its own code;
-- 3. added up per code shown (the level-1 code as the chart spells it, by its bytes), name
--    (letter case aside, the name of the first row) and kjfx, each sum rounded to cents.
-- The rows come by year, month, kjdm (bytes), kjfx, then the name (Null first, letter case
-- aside).
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short, myMonth Short;
CREATE VIEW JDY_YM_Kmzz1 AS
SELECT year, kjdm, mc, kjfx, month, ncYE0, jfYJ, dfYJ, jfLJ, dfLJ, YE, ncYE1
FROM balance_ymzz(qp('myKjdm1'), qp('myKjdm2'), qp('myYear'), qp('myMonth'))
ORDER BY year, month, kjdm, kjfx;

-- The balance table at first level.
CREATE VIEW JDY_YM_Kmzz2 AS
SELECT year AS 年, kjdm AS 科目代码, mc AS 科目名称, kjfx AS 余额方向, ncYE0 AS 年初余额,
       jfYJ AS 借方月计, dfYJ AS 贷方月计, jfLJ AS 借方累计, dfLJ AS 贷方累计, YE AS 余额
FROM JDY_YM_Kmzz1
ORDER BY 年, 科目代码, 余额方向;

-- The foreign balances: item accounts whose quantity column holds a foreign amount (attribute
-- neither 0 nor 3, 4, 13, 14), with a foreign balance that is not zero.
CREATE VIEW wb_ye AS
SELECT year AS year1, month, kjdm, fzdm1, kjlb, kjfx, kjsx, slYE, jeYE
FROM JDY_YM_Kmfz5
WHERE (kjsx <> 0) AND (kjsx <> 3) AND (kjsx <> 4) AND (kjsx <> 13) AND (kjsx <> 14)
  AND (slYE <> 0)
ORDER BY kjdm, fzdm1;

-- ... with the item's currency; a row without its item is dropped.
CREATE VIEW wb_ye_mc AS
SELECT a.*, b.wbMC
FROM wb_ye a INNER JOIN fzkmGL b ON a.fzdm1 = b.id
ORDER BY a.kjdm, a.fzdm1;
