-- Saved queries of the account-set database: the chart of accounts with full names, the account
-- and item lists.  Created in file-name order; each view after every view it reads.
--
-- Conventions every saved query keeps (the views were written for these rules):
-- - names of tables, views and columns compare without regard to case;
-- - iif(c, a, b) gives b when c is Null, so a row whose account is missing from the chart (Null
--   kjfx) counts as credit-sided wherever a view tests "kjfx = 0";
-- - concat() is the string join that treats Null as empty; arithmetic with Null and round() of
--   Null give Null; sum() skips Null and gives Null over no rows;
-- - round() is the registered one (the project's rounding rule);
-- - code ranges compare as text: (code, code) one account, (code, code || 'z') the account and
--   every code that begins with it, ('0', 'z') the whole chart.

-- The leaf accounts.
CREATE VIEW km0j AS
SELECT * FROM kjkmGL WHERE mj = true ORDER BY dm;

-- The accounts of each level.
CREATE VIEW km1j AS
SELECT * FROM kjkmGL WHERE jc = 1;

CREATE VIEW km2j AS
SELECT * FROM kjkmGL WHERE jc = 2;

CREATE VIEW km3j AS
SELECT * FROM kjkmGL WHERE jc = 3;

CREATE VIEW km4j AS
SELECT * FROM kjkmGL WHERE jc = 4;

CREATE VIEW km5j AS
SELECT * FROM kjkmGL WHERE jc = 5;

CREATE VIEW km6j AS
SELECT * FROM kjkmGL WHERE jc = 6;

CREATE VIEW km7j AS
SELECT * FROM kjkmGL WHERE jc = 7;

CREATE VIEW km8j AS
SELECT * FROM kjkmGL WHERE jc = 8;

-- Full names of the leaf accounts, one level per step.  Each step joins the level-i account whose
-- code begins the leaf's code (the leaf itself at its own level); its name is appended after two
-- blanks and its search codes are appended to those so far.  A level the leaf does not reach
-- finds no partner and appends the two blanks alone; kjkmEndALL trims them.
--
-- The partner is sought through the index on dm among the leaf's beginnings as long as a code of
-- the level (one length under a code rule), so that a chart of thousands of leaves is named in a
-- seek or two per leaf and level rather than by comparing every leaf with every account of the
-- level; the partners are the same.  ("+b.jc" keeps the planner on that index.)
CREATE VIEW kmj1 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 1)
SELECT a.dm, b.mc AS mc1, b.py AS py1, b.wb AS wb1, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM km0j a LEFT JOIN kjkmGL b
  ON +b.jc = 1 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj2 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 2)
SELECT a.dm, concat(a.mc1, '  ', b.mc) AS mc2, concat(a.py1, b.py) AS py2,
       concat(a.wb1, b.wb) AS wb2, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj1 a LEFT JOIN kjkmGL b
  ON +b.jc = 2 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj3 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 3)
SELECT a.dm, concat(a.mc2, '  ', b.mc) AS mc3, concat(a.py2, b.py) AS py3,
       concat(a.wb2, b.wb) AS wb3, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj2 a LEFT JOIN kjkmGL b
  ON +b.jc = 3 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj4 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 4)
SELECT a.dm, concat(a.mc3, '  ', b.mc) AS mc4, concat(a.py3, b.py) AS py4,
       concat(a.wb3, b.wb) AS wb4, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj3 a LEFT JOIN kjkmGL b
  ON +b.jc = 4 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj5 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 5)
SELECT a.dm, concat(a.mc4, '  ', b.mc) AS mc5, concat(a.py4, b.py) AS py5,
       concat(a.wb4, b.wb) AS wb5, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj4 a LEFT JOIN kjkmGL b
  ON +b.jc = 5 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj6 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 6)
SELECT a.dm, concat(a.mc5, '  ', b.mc) AS mc6, concat(a.py5, b.py) AS py6,
       concat(a.wb5, b.wb) AS wb6, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj5 a LEFT JOIN kjkmGL b
  ON +b.jc = 6 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj7 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 7)
SELECT a.dm, concat(a.mc6, '  ', b.mc) AS mc7, concat(a.py6, b.py) AS py7,
       concat(a.wb6, b.wb) AS wb7, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj6 a LEFT JOIN kjkmGL b
  ON +b.jc = 7 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

CREATE VIEW kmj8 AS
WITH codeLen(n) AS MATERIALIZED (SELECT DISTINCT len(dm) FROM kjkmGL WHERE jc = 8)
SELECT a.dm, concat(a.mc7, '  ', b.mc) AS mc8, concat(a.py7, b.py) AS py8,
       concat(a.wb7, b.wb) AS wb8, a.jc, a.lb, a.fx, a.sx, a.hb, a.dj, a.flMc, a.bz
FROM kmj7 a LEFT JOIN kjkmGL b
  ON +b.jc = 8 AND b.dm IN (SELECT left(a.dm, n) FROM codeLen WHERE n <= len(a.dm));

-- The leaf accounts with their full names and joined search codes; readers add "order by dm".
CREATE VIEW kjkmEndALL AS
SELECT dm, trim(mc8) AS mc, py8 AS py, wb8 AS wb, jc, lb, fx, sx, hb, dj, flMc, bz FROM kmj8;

-- The account picker's list: the leaf accounts with the name of their attribute.
CREATE VIEW kjkmEndALL_sx AS
SELECT dm, py, wb, mc,
       CASE sx WHEN 1 THEN '户头' WHEN 2 THEN '日记账' WHEN 3 THEN '实物' WHEN 4 THEN '实物加数量'
               WHEN 13 THEN '固定资产折旧' WHEN 14 THEN '固定资产原值' WHEN 5 THEN '项目'
               WHEN 6 THEN '部门' WHEN 7 THEN '单位' ELSE '' END AS sx1,
       jc, lb, fx, sx
FROM kjkmEndALL ORDER BY dm;

-- The leaf accounts and the others, with every column of the chart.
CREATE VIEW kjkmEnd AS
SELECT * FROM kjkmGL WHERE mj = true ORDER BY dm;

CREATE VIEW kjkmEndNot AS
SELECT * FROM kjkmGL WHERE mj <> true ORDER BY dm;

-- The accounts of a code range.
PARAMETERS myKjdm1 Text, myKjdm2 Text;
CREATE VIEW _1km_kjkmGL AS
SELECT * FROM kjkmGL WHERE (dm >= qp('myKjdm1')) AND (dm <= qp('myKjdm2'));

-- Accounts that have a voucher line or an opening row, and those that have neither.  A line
-- or row without a code (or item) counts for no account (or item).
CREATE VIEW kjkmIsUse AS
SELECT dm FROM kjkmGL
WHERE dm IN (SELECT kjdm FROM pzGL) OR dm IN (SELECT kjdm FROM yeGL);

CREATE VIEW kjkmNotUse AS
SELECT dm FROM kjkmGL
WHERE dm NOT IN (SELECT kjdm FROM pzGL WHERE kjdm IS NOT NULL)
  AND dm NOT IN (SELECT kjdm FROM yeGL WHERE kjdm IS NOT NULL);

-- Items used as either item of a voucher line or as the item of an opening row, and those used
-- nowhere.
CREATE VIEW fzkmIsUse AS
SELECT id AS id FROM fzkmGL
WHERE id IN (SELECT fzdm1 FROM pzGL) OR id IN (SELECT fzdm2 FROM pzGL)
   OR id IN (SELECT fzdm1 FROM yeGL);

CREATE VIEW fzkmNotUse AS
SELECT id AS id FROM fzkmGL
WHERE id NOT IN (SELECT fzdm1 FROM pzGL WHERE fzdm1 IS NOT NULL)
  AND id NOT IN (SELECT fzdm2 FROM pzGL WHERE fzdm2 IS NOT NULL)
  AND id NOT IN (SELECT fzdm1 FROM yeGL WHERE fzdm1 IS NOT NULL);

-- The items of one kind that may be used with an account: those reserved to it and those
-- reserved to no account.  Chinese names are ordered by their GBK bytes (pinyin).
PARAMETERS myFzBH Long, myKjdm Text;
CREATE VIEW fzkmGL_sx_1bh1kj AS
SELECT py, wb, mc,
       CASE WHEN bh IN (1, 2) THEN '户头[或日记账]' WHEN bh IN (3, 4) THEN '实物[或加数量]'
            WHEN bh IN (13, 14) THEN '固定资产' WHEN bh = 5 THEN '项目' WHEN bh = 6 THEN '部门'
            WHEN bh = 7 THEN '单位' ELSE '' END AS bh1,
       bh, id AS id, sx, flMC
FROM fzkmGL
WHERE (bh = qp('myFzBH')) AND ((flMC = qp('myKjdm')) OR (len(flMC) <= 0) OR (flMC IS NULL))
ORDER BY mc COLLATE GBK;

-- Every item, by kind and name.
CREATE VIEW fzkmGL_sx_all AS
SELECT py, wb, mc,
       CASE WHEN bh IN (1, 2) THEN '户头[或日记账]' WHEN bh IN (3, 4) THEN '实物[或加数量]'
            WHEN bh IN (13, 14) THEN '固定资产' WHEN bh = 5 THEN '项目' WHEN bh = 6 THEN '部门'
            WHEN bh = 7 THEN '单位' ELSE '' END AS bh1,
       bh, id AS id, sx, flMC
FROM fzkmGL
ORDER BY bh, mc COLLATE GBK;
