#pragma once
// Where the ledger print preview stands (the bar TfrmPreviewZB_top, MyPreviewZB_top.h): the
// account shown of the run's accounts and its page of the account's pages, what the account and
// page buttons do to them, and the bar's two labels.

#include <QString>

struct ZbPreviewPosition {
    int kmNo = 1;     // PreviewZBKmNo, from 1
    int kmCount = 0;  // PreviewZBKmCount
    int pgNo = 1;     // PreviewZBPgNo, from 1
    int pgCount = 0;  // PreviewZBPgCount: 0 for an account without rows
};

// The buttons 首个/首页, 上个/上页, 下个/下页, 末个/末页.
enum class ZbPreviewStep { First, Prior, Next, Last };

// Moves to another account (its page 1): 首个 and 上个 act when the account is not the first,
// 下个 and 末个 when it is not the last; never below 1 nor above the count.  False, with nothing
// changed, when the button does not act.
bool MoveZbPreviewAccount(ZbPreviewPosition* position, ZbPreviewStep step);
// Moves to another page of the account: 首页 and 上页 act when the page is not 1, 下页 and 末页
// when it is not the last; never below 1 nor above the count.  False when the button does not
// act.
bool MoveZbPreviewPage(ZbPreviewPosition* position, ZbPreviewStep step);

// lblKmNO: "科目：第1个，共3个"; lblPgNO: "当前科目的页码：3/3".
QString ZbPreviewKmNoText(const ZbPreviewPosition& position);
QString ZbPreviewPageNoText(const ZbPreviewPosition& position);
