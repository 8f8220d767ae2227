-- Saved queries of the account-set database: the opening rows of the next year (NC6), which the
-- carry-over into the next year writes into yeGL as month 1 of that year.  Conventions:
-- 10-accounts.sql.  Parameter: myYear, the year being closed.  Nothing here is rounded.
--
-- An account and item's next-year opening is its balance at the start of its opening row's month
-- (JE, SL; for an account set started in April the April balance, which already holds January to
-- March) plus the net movement of the year's voucher lines on the account's side: debits minus
-- credits for a debit-side account, credits minus debits for any other.  A side without any
-- amount counts as 0.  Keys are matched with IS, so a line without an item value (Null fzdm1)
-- keeps its amounts.  The voucher lines are read as their month sums (pzYjGL, see
-- 40-balances.sql).

-- The year's movements per account and item.
PARAMETERS myYear Short;
CREATE VIEW NC1 AS
SELECT year, kjdm, fzdm1,
       iif(sum(jfSLn) > 0, total(jfSL4) / 10000.0, NULL) AS jfslHJ,
       iif(sum(jfJEn) > 0, total(jfJE4) / 10000.0, NULL) AS jfjeHJ,
       iif(sum(dfSLn) > 0, total(dfSL4) / 10000.0, NULL) AS dfslHJ,
       iif(sum(dfJEn) > 0, total(dfJE4) / 10000.0, NULL) AS dfjeHJ
FROM pzYjGL
WHERE keyYear = qp('myYear')
GROUP BY keyYear, keyKjdm, keyFzdm1
ORDER BY year, kjdm, fzdm1;

CREATE VIEW NC2 AS
SELECT a.*, b.fx AS kjfx
FROM NC1 a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

-- The net movement on the account's side.
CREATE VIEW NC3 AS
SELECT kjdm, fzdm1, kjfx,
       iif(kjfx = 0, iif(jfslHJ IS NULL, 0, jfslHJ) - iif(dfslHJ IS NULL, 0, dfslHJ),
           iif(dfslHJ IS NULL, 0, dfslHJ) - iif(jfslHJ IS NULL, 0, jfslHJ)) AS SL2,
       iif(kjfx = 0, iif(jfjeHJ IS NULL, 0, jfjeHJ) - iif(dfjeHJ IS NULL, 0, dfjeHJ),
           iif(dfjeHJ IS NULL, 0, dfjeHJ) - iif(jfjeHJ IS NULL, 0, jfjeHJ)) AS JE2
FROM NC2;

-- The keys: every account and item with a line or an opening row in the year, each once.
CREATE VIEW NC4_1 AS
SELECT kjdm, fzdm1 FROM NC1
UNION
SELECT kjdm, fzdm1 FROM yeGLy;

CREATE VIEW NC4_2 AS
SELECT a.kjdm, a.fzdm1, b.SL AS SL1, b.JE AS JE1
FROM NC4_1 a LEFT JOIN yeGLy b ON (a.kjdm IS b.kjdm) AND (a.fzdm1 IS b.fzdm1);

-- ... with the net movement of NC3: the rows of NC4_2 joined with NC3.  Computed here in one
-- grouping of the year's month sums and opening rows, which gives the same rows without reading
-- them twice: the keys are those of the lines and of the opening rows; SL1, JE1 come from the
-- opening row (Null without one), SL2, JE2 from the lines (Null without any).  Two opening rows
-- of one key in one year (which the data check removes) give one row with both added up.
PARAMETERS myYear Short;
CREATE VIEW NC4 AS
SELECT g.kjdm, g.fzdm1, g.SL1, g.JE1,
       iif(g.lines > 0,
           iif(k.fx = 0, iif(g.jfsl IS NULL, 0, g.jfsl) - iif(g.dfsl IS NULL, 0, g.dfsl),
               iif(g.dfsl IS NULL, 0, g.dfsl) - iif(g.jfsl IS NULL, 0, g.jfsl)), NULL) AS SL2,
       iif(g.lines > 0,
           iif(k.fx = 0, iif(g.jfje IS NULL, 0, g.jfje) - iif(g.dfje IS NULL, 0, g.dfje),
               iif(g.dfje IS NULL, 0, g.dfje) - iif(g.jfje IS NULL, 0, g.jfje)), NULL) AS JE2
FROM (SELECT u.kjdm, u.fzdm1, sum(u.SL1) AS SL1, sum(u.JE1) AS JE1,
             iif(sum(u.jfSLn) > 0, total(u.jfSL4) / 10000.0, NULL) AS jfsl,
             iif(sum(u.jfJEn) > 0, total(u.jfJE4) / 10000.0, NULL) AS jfje,
             iif(sum(u.dfSLn) > 0, total(u.dfSL4) / 10000.0, NULL) AS dfsl,
             iif(sum(u.dfJEn) > 0, total(u.dfJE4) / 10000.0, NULL) AS dfje,
             sum(u.lines) AS lines
      FROM (SELECT kjdm, fzdm1, NULL AS SL1, NULL AS JE1, jfSL4, jfJE4, dfSL4, dfJE4, jfSLn,
                   jfJEn, dfSLn, dfJEn, lines
            FROM pzYjGL WHERE keyYear = qp('myYear')
            UNION ALL
            SELECT kjdm, fzdm1, SL, JE, 0, 0, 0, 0, 0, 0, 0, 0, 0
            FROM yeGL WHERE year = qp('myYear')) u
      GROUP BY u.kjdm, u.fzdm1) g
LEFT JOIN kjkmGL k ON g.kjdm = k.dm;

-- The year-end balance, both as the balance at the start of January and as the year opening.
CREATE VIEW NC5 AS
SELECT (qp('myYear') + 1) AS year, 1 AS month, kjdm, fzdm1,
       (iif(SL1 <> 0, SL1, 0) + iif(SL2 <> 0, SL2, 0)) AS SL,
       (iif(JE1 <> 0, JE1, 0) + iif(JE2 <> 0, JE2, 0)) AS JE,
       (iif(SL1 <> 0, SL1, 0) + iif(SL2 <> 0, SL2, 0)) AS ncSL,
       (iif(JE1 <> 0, JE1, 0) + iif(JE2 <> 0, JE2, 0)) AS ncJE
FROM NC4;

CREATE VIEW NC6_1 AS
SELECT a.*, b.sx AS kjsx
FROM NC5 a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

-- The next year's opening rows; an item missing from the items has fzsx 0.
CREATE VIEW NC6 AS
SELECT c.*, iif(d.sx <> 0, d.sx, 0) AS fzsx
FROM NC6_1 c LEFT JOIN fzkmGL d ON c.fzdm1 = d.id
ORDER BY c.kjdm, c.fzdm1;
