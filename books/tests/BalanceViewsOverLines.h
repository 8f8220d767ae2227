/*
 * The script drops and recreates the views for month balances, month and year totals and next-year
 * figures. JDY_YM_Kmfz3 gathers voucher sums and the rows of _1km1y_yeGL per kjdm and fzdm1, and
 * JDY_YM_Kmfz4 adds the account's attributes from kjkmGL. JDY_YM_Kmzz1 then rolls JDY_YM_Kmfz5,
 * which the script leaves as the set has it, up to the accounts with jc = 1. DROP VIEW is used
 * without IF EXISTS, so each view must already be in the set. Year, month and code range come
 * through qp() when a view is read, so they must be set before that.
 */
#pragma once
// The balance, total and next-year views as they were before they read the month sums (pzYjGL):
// each a GROUP BY over the voucher lines themselves.  A test replaces the views of a copy of an
// account set by these and holds the rows of the views the windows read against those of the
// set as shipped.

namespace BookTest {

inline constexpr char kBalanceViewsOverLines[] = R"SQL(
DROP VIEW JDY_YM_Kmfz1;
CREATE VIEW JDY_YM_Kmfz1 AS
SELECT year, kjdm, fzdm1,
       round(sum(jfSL), 4) AS jfslYJ, round(sum(jfJE), 2) AS jfjeYJ,
       round(sum(dfSL), 4) AS dfslYJ, round(sum(dfJE), 2) AS dfjeYJ
FROM _1km1y_pzGL
WHERE (year = qp('myYear')) AND (month = qp('myMonth'))
GROUP BY year, kjdm, fzdm1
ORDER BY year, kjdm, fzdm1;
DROP VIEW JDY_YM_Kmfz2;
CREATE VIEW JDY_YM_Kmfz2 AS
SELECT c.year, c.kjdm, c.fzdm1,
       round(sum(c.jfsl), 4) AS jfslLJ, round(sum(c.jfje), 2) AS jfjeLJ,
       round(sum(c.dfsl), 4) AS dfslLJ, round(sum(c.dfje), 2) AS dfjeLJ
FROM JDY_YM_Kmfz2_1 c
GROUP BY c.year, c.kjdm, c.fzdm1
ORDER BY c.year, c.kjdm, c.fzdm1;
DROP VIEW JDY_YM_Kmfz3;
CREATE VIEW JDY_YM_Kmfz3 AS
SELECT qp('myYear') AS year, qp('myMonth') AS month, s.kjdm, s.fzdm1,
       sum(s.ncSL) AS ncSL, sum(s.ncJE) AS ncJE, sum(s.SL) AS SL, sum(s.JE) AS JE,
       round(sum(s.jfslYJ), 4) AS jfslYJ, round(sum(s.jfjeYJ), 2) AS jfjeYJ,
       round(sum(s.dfslYJ), 4) AS dfslYJ, round(sum(s.dfjeYJ), 2) AS dfjeYJ,
       round(sum(s.jfsl), 4) AS jfslLJ, round(sum(s.jfje), 2) AS jfjeLJ,
       round(sum(s.dfsl), 4) AS dfslLJ, round(sum(s.dfje), 2) AS dfjeLJ
FROM (SELECT p.kjdm, p.fzdm1, NULL AS ncSL, NULL AS ncJE, NULL AS SL, NULL AS JE,
             iif(p.month = qp('myMonth'), p.jfsl, NULL) AS jfslYJ,
             iif(p.month = qp('myMonth'), p.jfje, NULL) AS jfjeYJ,
             iif(p.month = qp('myMonth'), p.dfsl, NULL) AS dfslYJ,
             iif(p.month = qp('myMonth'), p.dfje, NULL) AS dfjeYJ,
             p.jfsl, p.jfje, p.dfsl, p.dfje
      FROM (SELECT kjdm, fzdm1, month, sum(jfSL) AS jfsl, sum(jfJE) AS jfje, sum(dfSL) AS dfsl,
                   sum(dfJE) AS dfje
            FROM pzGL
            WHERE (kjdm >= qp('myKjdm1')) AND (kjdm <= qp('myKjdm2'))
              AND (year = iif((SELECT count(*) * 8 > (SELECT count(*) FROM kjkmGL)
                               FROM kjkmGL WHERE (dm >= qp('myKjdm1'))
                                             AND (dm <= qp('myKjdm2'))),
                              NULL, qp('myYear')))
              AND (month <= qp('myMonth'))
            GROUP BY kjdm, fzdm1, month
            UNION ALL
            SELECT kjdm, fzdm1, month, sum(jfSL) AS jfsl, sum(jfJE) AS jfje, sum(dfSL) AS dfsl,
                   sum(dfJE) AS dfje
            FROM pzGL
            WHERE (+kjdm >= qp('myKjdm1')) AND (+kjdm <= qp('myKjdm2'))
              AND (year = iif((SELECT count(*) * 8 > (SELECT count(*) FROM kjkmGL)
                               FROM kjkmGL WHERE (dm >= qp('myKjdm1'))
                                             AND (dm <= qp('myKjdm2'))),
                              qp('myYear'), NULL))
              AND (month <= qp('myMonth'))
            GROUP BY kjdm, fzdm1, month) p
      UNION ALL
      SELECT y.kjdm, y.fzdm1, y.ncSL, y.ncJE, y.SL, y.JE, NULL, NULL, NULL, NULL,
             iif(y.month <= qp('myMonth'), y.jfslLJ, NULL),
             iif(y.month <= qp('myMonth'), y.jfjeLJ, NULL),
             iif(y.month <= qp('myMonth'), y.dfslLJ, NULL),
             iif(y.month <= qp('myMonth'), y.dfjeLJ, NULL)
      FROM _1km1y_yeGL y
      WHERE y.year = qp('myYear')) s
GROUP BY s.kjdm, s.fzdm1;
DROP VIEW JDY_YM_Kmfz4;
CREATE VIEW JDY_YM_Kmfz4 AS
SELECT a.*, b.lb AS kjlb, b.fx AS kjfx, b.sx AS kjsx, b.hb AS kjhb
FROM JDY_YM_Kmfz3 a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;
DROP VIEW JDY_YM_Kmzz1;
CREATE VIEW JDY_YM_Kmzz1 AS
SELECT a.year, iif(b.dm IS NULL, a.kjdm, b.dm) AS kjdm, b.mc, a.kjfx, a.month,
       round(sum(a.ncJE), 2) AS ncYE0, round(sum(a.jfjeYJ), 2) AS jfYJ,
       round(sum(a.dfjeYJ), 2) AS dfYJ, round(sum(a.jfjeLJ), 2) AS jfLJ,
       round(sum(a.dfjeLJ), 2) AS dfLJ, round(sum(a.jeYE), 2) AS YE, round(sum(a.JE), 2) AS ncYE1
FROM (SELECT year, month, kjdm, kjfx, sum(ncJE) AS ncJE, sum(jfjeYJ) AS jfjeYJ,
             sum(dfjeYJ) AS dfjeYJ, sum(jfjeLJ) AS jfjeLJ, sum(dfjeLJ) AS dfjeLJ,
             sum(jeYE) AS jeYE, sum(JE) AS JE
      FROM JDY_YM_Kmfz5
      GROUP BY year, month, kjdm, kjfx) a
LEFT JOIN kjkmGL b ON (b.jc = 1) AND (left(a.kjdm, len(b.dm)) = b.dm)
GROUP BY a.year, a.month, iif(b.dm IS NULL, a.kjdm, b.dm), b.mc, a.kjfx
ORDER BY year, month, kjdm, kjfx;
DROP VIEW JD_YM;
CREATE VIEW JD_YM AS
SELECT year, month, round(sum(jfJE), 2) AS jfjeHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1y_pzGL
GROUP BY year, month
ORDER BY year, month;
DROP VIEW JD_YM_Kmzz;
CREATE VIEW JD_YM_Kmzz AS
SELECT a.year, a.month, iif(b.dm IS NULL, a.kjdm, b.dm) AS kjdm, b.mc,
       round(sum(a.jfje), 2) AS jfjeHJ, round(sum(a.dfje), 2) AS dfjeHJ
FROM (SELECT year, month, kjdm, sum(jfJE) AS jfje, sum(dfJE) AS dfje
      FROM _1km1y_pzGL
      GROUP BY year, month, kjdm) a
LEFT JOIN kjkmGL b ON (b.jc = 1) AND (left(a.kjdm, len(b.dm)) = b.dm)
GROUP BY a.year, a.month, iif(b.dm IS NULL, a.kjdm, b.dm), b.mc
ORDER BY year, month, kjdm;
DROP VIEW JD_YM_Kmmx0;
CREATE VIEW JD_YM_Kmmx0 AS
SELECT year, month, kjdm, round(sum(jfJE), 2) AS jfjeHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1y_pzGL
GROUP BY year, month, kjdm
ORDER BY year, month, kjdm;
DROP VIEW JD_YM_Kmfz0;
CREATE VIEW JD_YM_Kmfz0 AS
SELECT year, month, kjdm, fzdm1,
       round(sum(jfSL), 4) AS jfslHJ, round(sum(jfJE), 2) AS jfjeHJ,
       round(sum(dfSL), 4) AS dfslHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1y_pzGL
GROUP BY year, month, kjdm, fzdm1
ORDER BY year, month, kjdm, fzdm1;
DROP VIEW JD_Y_Kmzz;
CREATE VIEW JD_Y_Kmzz AS
SELECT a.year, iif(b.dm IS NULL, a.kjdm, b.dm) AS kjdm, b.mc,
       round(sum(a.jfje), 2) AS jfjeHJ, round(sum(a.dfje), 2) AS dfjeHJ
FROM (SELECT year, kjdm, sum(jfJE) AS jfje, sum(dfJE) AS dfje
      FROM _1km1y_pzGL
      GROUP BY year, kjdm) a
LEFT JOIN kjkmGL b ON (b.jc = 1) AND (left(a.kjdm, len(b.dm)) = b.dm)
GROUP BY a.year, iif(b.dm IS NULL, a.kjdm, b.dm), b.mc
ORDER BY year, kjdm;
DROP VIEW JD_Y_Kmmx0;
CREATE VIEW JD_Y_Kmmx0 AS
SELECT year, kjdm, round(sum(jfJE), 2) AS jfjeHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1y_pzGL
GROUP BY year, kjdm
ORDER BY year, kjdm;
DROP VIEW JD_Y_Kmfz0;
CREATE VIEW JD_Y_Kmfz0 AS
SELECT year, kjdm, fzdm1,
       round(sum(jfSL), 4) AS jfslHJ, round(sum(jfJE), 2) AS jfjeHJ,
       round(sum(dfSL), 4) AS dfslHJ, round(sum(dfJE), 2) AS dfjeHJ
FROM _1km1y_pzGL
GROUP BY year, kjdm, fzdm1
ORDER BY year, kjdm, fzdm1;
DROP VIEW NC1;
CREATE VIEW NC1 AS
SELECT year, kjdm, fzdm1,
       sum(jfSL) AS jfslHJ, sum(jfJE) AS jfjeHJ, sum(dfSL) AS dfslHJ, sum(dfJE) AS dfjeHJ
FROM pzGL
WHERE year = qp('myYear')
GROUP BY year, kjdm, fzdm1
ORDER BY year, kjdm, fzdm1;
DROP VIEW NC4;
CREATE VIEW NC4 AS
SELECT g.kjdm, g.fzdm1, g.SL1, g.JE1,
       iif(g.lines > 0,
           iif(k.fx = 0, iif(g.jfsl IS NULL, 0, g.jfsl) - iif(g.dfsl IS NULL, 0, g.dfsl),
               iif(g.dfsl IS NULL, 0, g.dfsl) - iif(g.jfsl IS NULL, 0, g.jfsl)), NULL) AS SL2,
       iif(g.lines > 0,
           iif(k.fx = 0, iif(g.jfje IS NULL, 0, g.jfje) - iif(g.dfje IS NULL, 0, g.dfje),
               iif(g.dfje IS NULL, 0, g.dfje) - iif(g.jfje IS NULL, 0, g.jfje)), NULL) AS JE2
FROM (SELECT u.kjdm, u.fzdm1, sum(u.SL1) AS SL1, sum(u.JE1) AS JE1,
             sum(u.jfsl) AS jfsl, sum(u.jfje) AS jfje, sum(u.dfsl) AS dfsl, sum(u.dfje) AS dfje,
             sum(u.lines) AS lines
      FROM (SELECT kjdm, fzdm1, NULL AS SL1, NULL AS JE1, jfSL AS jfsl, jfJE AS jfje,
                   dfSL AS dfsl, dfJE AS dfje, 1 AS lines
            FROM pzGL WHERE year = qp('myYear')
            UNION ALL
            SELECT kjdm, fzdm1, SL, JE, NULL, NULL, NULL, NULL, 0
            FROM yeGL WHERE year = qp('myYear')) u
      GROUP BY u.kjdm, u.fzdm1) g
LEFT JOIN kjkmGL k ON g.kjdm = k.dm;
)SQL";

}  // namespace BookTest
