#pragma once
// Long texts of voucher entry, word for word as the operator reads them.

#include <QString>

namespace VoucherText {

// clang-format off

// Asked when the voucher's month lies after the bookkeeping month.
inline const QString kTextNotJzMonth = QStringLiteral(
    "你所输入的日期不是记账年月[即：默认输入凭证的年月]，保存吗？\n\n注：软件允许增、删、改任何月份的凭证，这里仅作为提醒。  \n\n\n　　记账年月的变化规律是：\n\n　　在【期末处理】处处理了 4月份后，这里就会默认处在 5月份，\n\n　　　　　　　　　　处理了 5月份后，这里就会默认处在 6月份，\n\n　　　　　　　　　　...... 以此类推。\n\n　　　　　　　　　　再去处理了 4月份后，这里又会处在 5月份。");
// Asked when the voucher's month is already closed.
inline const QString kTextClosedMonth = QStringLiteral(
    "该凭证是已经结账(即【期末处理】)过的月份，保存吗？\n\n注：软件允许增、删、改任何月份的凭证，这里仅作为提醒。\n\n    但是，对已结账(即[期末处理])过的月份的凭证再变动，\n    在全部完成后，还应再去运行[期末处理]，以确保正确。\n   (从变动的月份开始，一直运行到最近的月份)。");
// Shown before a voucher made by the period end is deleted.
inline const QString kTextAutoDeleteReminder = QStringLiteral(
    "提醒：本号凭证为系统自动产生，即使需要重新结账，\n      即重做[期末处理]，也不必手工删除。\n\n      在运行[日常业务]-[期末处理]时，系统将：\n    1)自动删除这些自动产生的凭证，\n      同时重新产生新的自动凭证；\n    2)对自动凭证重新编号。");
// A voucher made by the period end cannot be modified.
inline const QString kTextAutoModifyRefused = QStringLiteral(
    "本号凭证为系统自动产生的，不能修改！\n\n注：在运行[日常业务]-[期末处理]时，系统将：\n    1)自动删除这些自动产生的凭证，\n      同时重新产生新的自动凭证；\n    2)对自动凭证重新编号。");
// Shown when 修改本笔 is pressed before a voucher is shown.
inline const QString kTextModifyHint = QStringLiteral(
    "若要修改凭证，需要先输入：年、月、凭证号，\n找到要修改的凭证，再点击【修改本笔】按钮。");
// The insert question: head + number + tail.
inline const QString kTextInsertAskHead = QStringLiteral(
    "选择 Yes，则：在当前号：");
inline const QString kTextInsertAskTail = QStringLiteral(
    "号前插入新凭证，\n\n　　　　　　　并将所有后续凭证号后移一位；\n\n选择 No ，则：自己输入所要增加的凭证号。");
// The direction question after the line's heading.
inline const QString kTextDirectionAsk = QStringLiteral(
    "对于收支类科目，要求： \n\n除了期末结转凭证外，   \n其他的凭证所记入的方向必须与正常余额方向一致，\n方能保证损益表/利润表的正确性！\n(不一致时可以以负数记入另一方向以使一致)\n\n仍然要保存吗？");
// The several-debits hint.
inline const QString kTextMultiJD = QStringLiteral(
    "提示：该凭证为多借多贷！\n\n为了计算现金流量表的需要，应尽量少用多借多贷。\n没有多借多贷的凭证，会使得计算结果更加准确。\n\n注：同一明细会计科目在同一方向的只算一个，\n    同一会计科目下有多个辅助科目的也只算一个。\n\n★★★ 若不需要该提示的，可在[其他功能]-[运行参数设置]中去掉 ★★★");

// A modification or deletion of a voucher that another program copy changed, moved or deleted
// since it was loaded: nothing is written.
inline const QString kTextChangedNotSaved = QStringLiteral(
    "该凭证已被其他操作员修改、移动或删除，没有保存。\r请重新读取该凭证后再修改。");
inline const QString kTextChangedNotDeleted = QStringLiteral(
    "该凭证已被其他操作员修改、移动或删除，没有删除。\r请重新读取该凭证后再删除。");

// clang-format on

}  // namespace VoucherText
