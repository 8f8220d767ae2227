-- The source set of the copy tests: run on a copy of the shipped blank account-set database.
-- Started in September 2007 and kept to May 2008 (its ztGL row says so, ZtCopyTest.cpp), with
-- figures chosen so that each month a partial copy may take its balances from gives other ones.
--
--   1001  cash (debit side): 2007 opening 1000, January to August +80 -30, so 1050 at 2007.09;
--         +10 in each month 2007.09 to 2008.05 (against 4001); the 2008 opening is 1090.
--   1122  customers (debit side, by item): item 1 500 all along; item 2 (a foreign-currency item,
--         sx 1) 200 +100 -50 = 250 at 2007.09, +40 in 2007.10, 290 from 2008.
--   1403  stock (quantity): item 5, 3 tons worth 300; +2 tons worth 200 in 2008.03.
--   1601  fixed assets: an opening row of nothing but zeros and Nulls.
--   4001  capital (credit side): the other side of every voucher.
--
-- Beside them: two period-end definitions with three lines, a voucher template, a fixed-asset
-- card item (kind 13) and a row of flGL.

INSERT INTO kjkmGL (dm, mc, py, wb, jc, mj, lb, fx, sx, hb, dj) VALUES
  ('1001', '库存现金', 'kcxj', 'ydgq', 1, 1, 0, 0, 0, 1, 0),
  ('1122', '应收账款', 'yszk', 'ynmf', 1, 1, 0, 0, 1, 0, 0),
  ('1403', '原材料',   'ycl',  'dso',  1, 1, 0, 0, 4, 0, 0),
  ('1601', '固定资产', 'gdzc', 'lpuu', 1, 1, 0, 0, 14, 0, 0),
  ('4001', '实收资本', 'sszb', 'pnus', 1, 1, 2, 1, 0, 0, 0);

INSERT INTO fzkmGL (ID, bh, mc, sx, wbMC, xh, py, wb) VALUES
  (1,  1,  '甲客户',   0, NULL,  '001', 'jkh',  'lpk'),
  (2,  1,  '乙客户',   1, 'USD', '002', 'ykh',  'npk'),
  (5,  3,  '钢材',     0, NULL,  '005', 'gc',   'qs'),
  (8,  13, '一号车床', 0, NULL,  '008', 'yhcc', 'gkl');

INSERT INTO yeGL (year, month, kjdm, fzdm1, kjsx, fzsx, ncJE, jfjeLJ, dfjeLJ, JE,
                  ncSL, jfslLJ, dfslLJ, SL) VALUES
  (2007, 9, '1001', 0, 0,  0, 1000, 80,  30, 1050, 0,    0,    0, 0),
  (2007, 9, '1122', 1, 1,  0, 500,  0,   0,  500,  0,    0,    0, 0),
  (2007, 9, '1122', 2, 1,  1, 200,  100, 50, 250,  0,    0,    0, 0),
  (2007, 9, '1403', 5, 4,  0, 300,  0,   0,  300,  3,    0,    0, 3),
  (2007, 9, '1601', 0, 14, 0, 0,    NULL, NULL, 0, NULL, NULL, NULL, NULL),
  (2007, 9, '4001', 0, 0,  0, 2000, 0,   80, 2080, 0,    0,    0, 0),
  -- The year-end carry-over into 2008.
  (2008, 1, '1001', 0, 0,  0, 1090, 0,   0,  1090, 0,    0,    0, 0),
  (2008, 1, '1122', 1, 1,  0, 500,  0,   0,  500,  0,    0,    0, 0),
  (2008, 1, '1122', 2, 1,  1, 290,  0,   0,  290,  0,    0,    0, 0),
  (2008, 1, '1403', 5, 4,  0, 300,  0,   0,  300,  3,    0,    0, 3),
  (2008, 1, '1601', 0, 14, 0, 0,    0,   0,  0,    0,    0,    0, 0),
  (2008, 1, '4001', 0, 0,  0, 2160, 0,   0,  2160, 0,    0,    0, 0);

-- One voucher a month, cash against capital; more in 2007.10 and 2008.03.
INSERT INTO pzGL (year, month, day, pzh, XhinPzh, zy, kjdm, kjsx, fzdm1, fzsx, jfSL, jfJE,
                  dfSL, dfJE) VALUES
  (2007, 9,  30, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2007, 9,  30, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2007, 10, 31, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2007, 10, 31, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2007, 10, 31, 2, 1, '销售', '1122', 1, 2, 1, 0, 40, 0, 0),
  (2007, 10, 31, 2, 2, '销售', '4001', 0, 0, 0, 0, 0,  0, 40),
  (2007, 11, 30, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2007, 11, 30, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2007, 12, 31, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2007, 12, 31, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2008, 1,  31, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2008, 1,  31, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2008, 2,  29, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2008, 2,  29, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2008, 3,  31, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2008, 3,  31, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2008, 3,  31, 2, 1, '购料', '1403', 4, 5, 0, 2, 200, 0, 0),
  (2008, 3,  31, 2, 2, '购料', '4001', 0, 0, 0, 0, 0,  0, 200),
  (2008, 4,  30, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2008, 4,  30, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10),
  (2008, 5,  31, 1, 1, '收款', '1001', 0, 0, 0, 0, 10, 0, 0),
  (2008, 5,  31, 1, 2, '收款', '4001', 0, 0, 0, 0, 0,  0, 10);

INSERT INTO pzautoMcGL2 (xh, bh, LB, zy0, iWhen, toKjdm, toKjfx) VALUES
  (1, 1, '2', '结转收入', 0, '4001', 1),
  (2, 2, '2', '结转费用', 0, '4001', 0);
INSERT INTO pzautoDyGL2 (bh, fromKjdm, fromKjfx) VALUES
  (1, '1001', 0),
  (1, '1122', 0),
  (2, '1403', 0);

INSERT INTO pzmodelMcGL (bh, mc) VALUES (1, '收款模板');
INSERT INTO pzmodelDyGL (bh, zy, kjdm, jfJE) VALUES (1, '收款', '1001', 10);

INSERT INTO flGL DEFAULT VALUES;
