#pragma once
// What the export window hands the format window 导出格式设置 (TfrmExpFormat2, opened through
// the command registry) and what it gets back.  The window reads cw.ini itself; only "确定"
// hands its settings back, "退出" and the close box keep the export's format as it was.

#include "exchange/format/ExpFormat.h"

struct ExpFormatRequest {};

struct ExpFormatResult {
    bool ok = false;   // closed through 确定
    ExpFormat format;  // the settings shown then (with the derived voucher heights)
};
