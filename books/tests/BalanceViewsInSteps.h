#pragma once
// The month-end balance views as they were before their last steps were computed in one pass
// (balance_ymx giving slYE and jeYE, balance_ymzz giving JDY_YM_Kmzz1): JDY_YM_Kmfz5 as an
// expression over JDY_YM_Kmfz4, and JDY_YM_Kmzz1 as a chain of SQL steps over JDY_YM_Kmfz5.  A
// test replaces the views of a copy of an account set by these and holds the rows of the views
// the windows read against those of the set as shipped, value for value.

namespace BookTest {

inline constexpr char kBalanceViewsInSteps[] = R"SQL(
DROP VIEW JDY_YM_Kmfz5;
CREATE VIEW JDY_YM_Kmfz5 AS
SELECT *,
       round(iif(kjfx = 0,
                 iif(ncSL IS NULL, 0, ncSL) + iif(jfslLJ IS NULL, 0, jfslLJ)
                     - iif(dfslLJ IS NULL, 0, dfslLJ),
                 iif(ncSL IS NULL, 0, ncSL) - iif(jfslLJ IS NULL, 0, jfslLJ)
                     + iif(dfslLJ IS NULL, 0, dfslLJ)), 4) AS slYE,
       round(iif(kjfx = 0,
                 iif(ncJE IS NULL, 0, ncJE) + iif(jfjeLJ IS NULL, 0, jfjeLJ)
                     - iif(dfjeLJ IS NULL, 0, dfjeLJ),
                 iif(ncJE IS NULL, 0, ncJE) - iif(jfjeLJ IS NULL, 0, jfjeLJ)
                     + iif(dfjeLJ IS NULL, 0, dfjeLJ)), 2) AS jeYE
FROM JDY_YM_Kmfz4
ORDER BY kjdm, fzdm1;
DROP VIEW JDY_YM_Kmzz1;
CREATE VIEW JDY_YM_Kmzz1 AS
WITH a AS MATERIALIZED (
    SELECT year, month, kjdm, kjfx, sum(ncJE) AS ncJE, sum(jfjeYJ) AS jfjeYJ,
           sum(dfjeYJ) AS dfjeYJ, sum(jfjeLJ) AS jfjeLJ, sum(dfjeLJ) AS dfjeLJ,
           sum(jeYE) AS jeYE, sum(JE) AS JE
    FROM JDY_YM_Kmfz5
    GROUP BY year, month, kjdm, kjfx),
f AS MATERIALIZED (
    SELECT c.kjdm AS code, b.dm, b.mc
    FROM (SELECT DISTINCT kjdm FROM a) c
    JOIN (SELECT DISTINCT length(dm) AS n FROM kjkmGL WHERE jc = 1) l
    JOIN kjkmGL b ON (b.jc = 1) AND (b.dm = substr(c.kjdm, 1, l.n)))
SELECT a.year, iif(f.dm IS NULL, a.kjdm, f.dm) AS kjdm, f.mc, a.kjfx, a.month,
       round(sum(a.ncJE), 2) AS ncYE0, round(sum(a.jfjeYJ), 2) AS jfYJ,
       round(sum(a.dfjeYJ), 2) AS dfYJ, round(sum(a.jfjeLJ), 2) AS jfLJ,
       round(sum(a.dfjeLJ), 2) AS dfLJ, round(sum(a.jeYE), 2) AS YE, round(sum(a.JE), 2) AS ncYE1
FROM a LEFT JOIN f ON f.code = a.kjdm
GROUP BY a.year, a.month, iif(f.dm IS NULL, a.kjdm, f.dm), f.mc, a.kjfx
ORDER BY year, month, kjdm, kjfx;
)SQL";

}  // namespace BookTest
