-- Saved queries of the account-set database: the cost, accumulated depreciation and net value of
-- every fixed-asset card at a month (gdzc_pcb), and the month's depreciation per card
-- (gdzc_zjb1) and per expense account and item (gdzc_zjb2).  Conventions: 10-accounts.sql.
--
-- Parameters, in binding order: myYear, myMonth, myChangeM (0 as the windows pass it); the rows
-- counted are the opening rows and voucher lines of the year up to month myMonth + myChangeM.
-- Quantities and amounts are rounded to 2 decimals, but for the month's charge of a card (zj1m),
-- which is summed per expense account unrounded: the depreciation voucher rounds each account's
-- sum and each card's credit.
--
-- The cards are the items of kind 13 and 14; a card's cost is carried on accounts of attribute 14
-- and its accumulated depreciation on accounts of attribute 13, with the card as the item.  A
-- side of a voucher line without an amount counts as 0.

-- The cost rows: opening rows and voucher lines (debit minus credit).
PARAMETERS myYear Short, myMonth Short, myChangeM Short;
CREATE VIEW gdzc_zcyz_1ynm AS
SELECT kjdm, fzdm1, kjsx, round(sum(SL), 2) AS SL1, round(sum(JE), 2) AS JE1
FROM yeGL
WHERE (year = qp('myYear')) AND (month <= qp('myMonth') + qp('myChangeM')) AND (kjsx = 14)
GROUP BY kjdm, fzdm1, kjsx
UNION ALL
SELECT kjdm, fzdm1, kjsx,
       round(sum(iif(jfSL IS NULL, 0, jfSL) - iif(dfSL IS NULL, 0, dfSL)), 2) AS SL1,
       round(sum(iif(jfJE IS NULL, 0, jfJE) - iif(dfJE IS NULL, 0, dfJE)), 2) AS JE1
FROM pzGL
WHERE (year = qp('myYear')) AND (month <= qp('myMonth') + qp('myChangeM')) AND (kjsx = 14)
GROUP BY kjdm, fzdm1, kjsx;

-- The cost per account and card.
CREATE VIEW gdzc_zcyz_1y1m AS
SELECT kjdm, fzdm1, kjsx, round(sum(SL1), 2) AS gdzcSL, round(sum(JE1), 2) AS gdzcJE
FROM gdzc_zcyz_1ynm
GROUP BY kjdm, fzdm1, kjsx;

-- The depreciation rows: opening rows and voucher lines (credit minus debit).
PARAMETERS myYear Short, myMonth Short, myChangeM Short;
CREATE VIEW gdzc_ljzj_1ynm AS
SELECT kjdm, fzdm1, kjsx, round(sum(SL), 2) AS SL1, round(sum(JE), 2) AS JE1
FROM yeGL
WHERE (year = qp('myYear')) AND (month <= qp('myMonth') + qp('myChangeM')) AND (kjsx = 13)
GROUP BY kjdm, fzdm1, kjsx
UNION ALL
SELECT kjdm, fzdm1, kjsx,
       round(sum(iif(dfSL IS NULL, 0, dfSL) - iif(jfSL IS NULL, 0, jfSL)), 2) AS SL1,
       round(sum(iif(dfJE IS NULL, 0, dfJE) - iif(jfJE IS NULL, 0, jfJE)), 2) AS JE1
FROM pzGL
WHERE (year = qp('myYear')) AND (month <= qp('myMonth') + qp('myChangeM')) AND (kjsx = 13)
GROUP BY kjdm, fzdm1, kjsx;

-- The accumulated depreciation per account and card.
CREATE VIEW gdzc_ljzj_1y1m AS
SELECT kjdm, fzdm1, kjsx, round(sum(SL1), 2) AS ljzjSL, round(sum(JE1), 2) AS ljzjJE
FROM gdzc_ljzj_1ynm
GROUP BY kjdm, fzdm1, kjsx;

-- The cards.
CREATE VIEW gdzc_mc AS
SELECT * FROM fzkmGL WHERE (bh = 13) OR (bh = 14);

-- Every card with its cost, 0 without any.
CREATE VIEW gdzc_yz_1y1m AS
SELECT a.id AS id, b.kjdm,
       iif(b.gdzcSL IS NULL, 0, b.gdzcSL) AS gdzcSL, iif(b.gdzcJE IS NULL, 0, b.gdzcJE) AS gdzcJE
FROM gdzc_mc a LEFT JOIN gdzc_zcyz_1y1m b ON a.id = b.fzdm1;

-- Every card with its accumulated depreciation, 0 without any.
CREATE VIEW gdzc_zj_1y1m AS
SELECT a.id AS id, b.kjdm,
       iif(b.ljzjSL IS NULL, 0, b.ljzjSL) AS ljzjSL, iif(b.ljzjJE IS NULL, 0, b.ljzjJE) AS ljzjJE
FROM gdzc_mc a LEFT JOIN gdzc_ljzj_1y1m b ON a.id = b.fzdm1;

CREATE VIEW gdzc_yz_zj_1y1m AS
SELECT a.*, b.gdzcSL, b.gdzcJE, c.ljzjSL, c.ljzjJE
FROM gdzc_mc a LEFT JOIN gdzc_yz_1y1m b ON a.id = b.id LEFT JOIN gdzc_zj_1y1m c ON a.id = c.id;

-- The inventory: every card with a cost or a depreciation, its unit cost (0 without quantity)
-- and its net value, by name.
CREATE VIEW gdzc_pcb AS
SELECT *, iif(gdzcSL <> 0, round(CAST(gdzcJE AS REAL) / gdzcSL, 4), 0) AS gdzcDJ,
       round(gdzcJE - ljzjJE, 2) AS netValue
FROM gdzc_yz_zj_1y1m
WHERE (gdzcSL <> 0) OR (gdzcJE <> 0) OR (ljzjJE <> 0)
ORDER BY mc COLLATE GBK;

-- The cards to depreciate in the month: a complete definition (a charge per unit, an expense
-- account, first and last year and month), a period that covers the month, and a positive cost
-- and net value; zj1m is the month's charge, the quantity times the charge per unit, unrounded.
CREATE VIEW gdzc_zjb1 AS
SELECT id, mc, f_y1, f_m1, f_y2, f_m2, f_per_per, f_kjdm, f_fzdm1, gdzcSL, gdzcDJ, gdzcJE,
       ljzjJE, netValue, gdzcSL * f_per_per AS zj1m
FROM gdzc_pcb
WHERE (f_per_per <> 0) AND (f_kjdm > '0') AND (f_y1 > 0) AND (f_m1 > 0) AND (f_y2 > 0)
  AND (f_m2 > 0)
  AND (((qp('myYear') > f_y1) AND (qp('myYear') < f_y2))
       OR ((f_y1 < f_y2) AND (qp('myYear') = f_y1) AND (qp('myMonth') >= f_m1))
       OR ((f_y1 < f_y2) AND (qp('myYear') = f_y2) AND (qp('myMonth') <= f_m2))
       OR ((f_y1 = f_y2) AND (qp('myYear') = f_y1) AND (qp('myMonth') >= f_m1)
           AND (qp('myMonth') <= f_m2)))
  AND ((gdzcJE > 0) AND (netValue > 0))
ORDER BY mc COLLATE GBK;

-- The month's charge per expense account and item: a card is charged its month's depreciation,
-- or its net value when that is less; the sum of the unrounded charges, rounded (two cards of
-- 33.3333 give 66.67).
CREATE VIEW gdzc_zjb2_1 AS
SELECT f_kjdm, f_fzdm1, sum(zj1m) AS zj1m_km0 FROM gdzc_zjb1
WHERE zj1m <= netValue
GROUP BY f_kjdm, f_fzdm1
UNION ALL
SELECT f_kjdm, f_fzdm1, sum(netValue) AS zj1m_km0 FROM gdzc_zjb1
WHERE zj1m > netValue
GROUP BY f_kjdm, f_fzdm1;

CREATE VIEW gdzc_zjb2 AS
SELECT f_kjdm, f_fzdm1, round(sum(zj1m_km0), 2) AS zj1m_km
FROM gdzc_zjb2_1
GROUP BY f_kjdm, f_fzdm1
ORDER BY f_kjdm, f_fzdm1;
