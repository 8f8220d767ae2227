-- Saved queries of the account-set database: the voucher lines and opening rows of one year for
-- a code range, with the balance side of their account; the opening rows split by balance side;
-- the annotated voucher-line listing.  Conventions: 10-accounts.sql.
--
-- Parameters of everything built on _1km1y_pzGL or _1km1y_yeGL, in binding order: myKjdm1,
-- myKjdm2 (the code range) and myYear.

-- The voucher lines and the opening rows of one year for a code range (found through the index
-- pzGL_year_kjdm, so that one account's ledger never reads the other accounts' lines).
PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW _1km1y_pzGL AS
SELECT * FROM pzGL
WHERE (kjdm >= qp('myKjdm1')) AND (kjdm <= qp('myKjdm2')) AND (year = qp('myYear'));

PARAMETERS myKjdm1 Text, myKjdm2 Text, myYear Short;
CREATE VIEW _1km1y_yeGL AS
SELECT * FROM yeGL
WHERE (kjdm >= qp('myKjdm1')) AND (kjdm <= qp('myKjdm2')) AND (year = qp('myYear'));

-- The same with kjfx, the balance side of the row's account (Null when the account is missing
-- from the chart).
CREATE VIEW _1km1yx_pzGL AS
SELECT a.*, b.fx AS kjfx FROM _1km1y_pzGL a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

CREATE VIEW _1km1yx_pzGL1 AS
SELECT a.*, b.fx AS kjfx FROM _1km1y_pzGL a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

CREATE VIEW _1km1yx_yeGL AS
SELECT a.*, b.fx AS kjfx FROM _1km1y_yeGL a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

-- Every voucher line with kjfx, and those of one year.
CREATE VIEW pzGLx AS
SELECT a.*, b.fx AS kjfx FROM pzGL a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

PARAMETERS myYear Short;
CREATE VIEW pzGLxy AS
SELECT * FROM pzGLx WHERE year = qp('myYear');

-- The voucher lines and opening rows of one year, for every account.
PARAMETERS myYear Short;
CREATE VIEW pzGLy AS
SELECT * FROM pzGL WHERE year = qp('myYear');

CREATE VIEW pzGLyx AS
SELECT a.*, b.fx AS kjfx FROM pzGLy a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

PARAMETERS myYear Short;
CREATE VIEW yeGLy AS
SELECT * FROM yeGL WHERE year = qp('myYear');

CREATE VIEW yeGL1x AS
SELECT a.*, b.fx AS kjfx FROM yeGL a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

CREATE VIEW yeGLyx AS
SELECT a.*, b.fx AS kjfx FROM yeGLy a LEFT JOIN kjkmGL b ON a.kjdm = b.dm;

-- The opening rows with the balance at the start of their month (je, sl) and at the start of the
-- year (ncje, ncsl) put on the account's side: a debit-side account carries them in the jf
-- columns and 0 in the df columns, any other row (a credit-side account, or an account missing
-- from the chart) the reverse.  A negative balance stays negative on its own side.
CREATE VIEW yeGL2x AS
SELECT year, month, kjdm, fzdm1, kjfx, kjsx,
       iif(kjfx = 0, je, 0) AS jfje1, iif(kjfx = 0, 0, je) AS dfje1,
       iif(kjfx = 0, sl, 0) AS jfsl1, iif(kjfx = 0, 0, sl) AS dfsl1,
       iif(kjfx = 0, ncje, 0) AS ncjfje1, iif(kjfx = 0, 0, ncje) AS ncdfje1,
       iif(kjfx = 0, ncsl, 0) AS ncjfsl1, iif(kjfx = 0, 0, ncsl) AS ncdfsl1,
       jfjeLJ, dfjeLJ, jfslLJ, dfslLJ
FROM _1km1yx_yeGL;

CREATE VIEW yeGL3s AS
SELECT year, month, kjdm, fzdm1, kjfx, kjsx,
       sum(ncjfje1) AS ncjfje, sum(ncdfje1) AS ncdfje, sum(jfjeLJ) AS jfjeLJ1,
       sum(dfjeLJ) AS dfjeLJ1, sum(jfje1) AS jfje, sum(dfje1) AS dfje,
       sum(ncjfsl1) AS ncjfsl, sum(ncdfsl1) AS ncdfsl, sum(jfslLJ) AS jfslLJ1,
       sum(dfslLJ) AS dfslLJ1, sum(jfsl1) AS jfsl, sum(dfsl1) AS dfsl
FROM yeGL2x
GROUP BY year, month, kjdm, fzdm1, kjfx, kjsx;

CREATE VIEW yeGL4y AS
SELECT * FROM yeGL3s;

-- The voucher lines of the year with their flags in words, the account's full name, the item's
-- name and reserved-to account, and the counter-party's name.
CREATE VIEW A1 AS
SELECT id AS id, year, month, day, pzh, XhinPzh, fjs, zy, kjdm, kjsx, fzdm1, fzdm2, fzsx,
       qtxx1, qtxx2, jfSL, jfDJ, jfJE, dfSL, dfDJ, dfJE,
       iif(IsAuto, '是', '否') AS IsAuto1, iif(IsCheck, '是', '否') AS IsCheck1,
       iif(IsJZ, '是', '否') AS IsJZ1,
       zdRen, shRen, jzRen, zgRen, bz
FROM _1km1y_pzGL
ORDER BY year, month, pzh, XhinPzh;

CREATE VIEW A2 AS
SELECT a.*, b.mc AS kjkmMc
FROM A1 a LEFT JOIN kjkmEndALL b ON a.kjdm = b.dm
ORDER BY a.year, a.month, a.pzh, a.XhinPzh;

CREATE VIEW A3 AS
SELECT a.*, b.mc AS fzkmmc1, b.flMC AS fzkmFLMC
FROM A2 a LEFT JOIN fzkmGL b ON a.fzdm1 = b.id
ORDER BY a.year, a.month, a.pzh, a.XhinPzh;

CREATE VIEW A4 AS
SELECT a.*, b.mc AS fzkmmc2
FROM A3 a LEFT JOIN fzkmGL b ON a.fzdm2 = b.id
-- "+a.year" orders exactly as a.year; it only keeps the planner from walking the whole year in
-- voucher-number order instead of seeking the code range through pzGL_year_kjdm.
ORDER BY +a.year, a.month, a.pzh, a.XhinPzh;
