// A second program copy for the tests of several copies working on the vouchers of one account
// set (VoucherProcessTest.cpp).  It works on the vouchers of May 2024 through VoucherDocument,
// exactly as the entry window calls it, answers Yes to every question, and reports on its
// standard output, one line per event, flushed at once.
//
//   voucher_process_helper <db> insert  <pzh> <zy>  新增一笔 on number <pzh>, inserting before it
//                                                  (the later numbers move up): 1001 debit 100,
//                                                  4001 credit 100, both lines summarised <zy>
//   voucher_process_helper <db> amounts <pzh> <zy>  修改本笔 of voucher <pzh>: its first line's
//                                                  debit and second line's credit grow by 5, both
//                                                  summarised <zy>
//   voucher_process_helper <db> addline <pzh> <zy>  修改本笔: a credit line of 50 on 4001 is added
//                                                  and the first line's debit grows by 50
//   voucher_process_helper <db> delete  <pzh>       删除本笔 of voucher <pzh>
//       Each message shown is reported as "M <text>", then "OK" when the voucher was saved or
//       deleted, "NO" when not.
//
//   voucher_process_helper <db> mix <copy> <seed> <operations>
//       A random run of inserts (with the later numbers moving up), modifications and
//       deletions.  Every voucher's lines carry one summary "<uid>/<version>": the uid names the
//       voucher for good, the version (unique to one attempt) the state a save gave it.  Each
//       modification rewrites every line with a new version.  Reports:
//         "S <uid> <version> <base> <lines>"  saved; <base> is the version it was loaded at ("-"
//                                            for a new voucher); <lines> "kjdm:debit:credit"
//                                            in cents, joined by ","
//         "R <uid> <version> <base>"         the save was refused (or failed): nothing written
//         "D <uid> <base>"                   deleted as loaded at <base>
//         "Q <uid> <base>"                   the deletion was refused (or failed)
//         "V <text>"                         a loaded voucher that is no voucher (lines of two
//                                            vouchers, or of two versions)

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "core/base/MessageService.h"
#include "core/base/MyPubStatus.h"
#include "core/db/DbConnectionPool.h"
#include "vouchers/document/VoucherDocument.h"

namespace {

const QString kYear = QStringLiteral("2024");
const QString kMonth = QStringLiteral("5");

void Say(const QString& line) {
    QString text = line;
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Answers Yes to every question and keeps the last text shown.
class YesHandler final : public MessageHandler {
public:
    explicit YesHandler(bool report) : report_(report) {}
    MsgAnswer Show(const Message& message) override {
        last = message.text;
        if (report_) {
            Say(QStringLiteral("M ") + message.text);
        }
        return message.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    QString last;

private:
    bool report_;
};

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Fills line `row` (appending lines as needed) as a pick of the account does, then the amounts.
void SetLine(VoucherDocument& doc, int row, const QString& kjdm, double debit, double credit,
             const QString& zy) {
    while (doc.LineCount() < row) {
        doc.AppendLine();
    }
    const VoucherAccount account = doc.Lookups().accounts.value(kjdm);
    doc.EditCell(kColZy, row, zy);
    doc.EditCell(kColKmName, row, account.mc);
    doc.EditCell(kColKjdm, row, kjdm);
    doc.EditCell(kColKjSx, row, account.sx);
    doc.EditCell(kColStoredKjSx, row, account.sx);
    doc.EditCell(kColKmLb, row, account.lb);
    doc.EditCell(kColKmFx, row, account.fx);
    doc.EditCell(kColJfJE, row, NumberCellText(debit));
    doc.EditCell(kColDfJE, row, NumberCellText(credit));
}

// 新增一笔 on number `pzh`; the question to insert before it is answered Yes.
void BeginInsert(VoucherDocument& doc, int pzh) {
    doc.Header().year = kYear;
    doc.Header().month = kMonth;
    doc.Header().pzh = QString::number(pzh);
    doc.BeginAdd();
    doc.Header().day = QStringLiteral("10");
}

bool Load(VoucherDocument& doc, int pzh) {
    return doc.LoadVoucher(kYear, kMonth, QString::number(pzh)) && doc.LineCount() > 0 &&
           !doc.Line(1)[kColKjdm].isEmpty();
}

int Cents(const QString& cell) {
    return static_cast<int>(std::llround(CellNumber(cell) * 100));
}

QString LinesText(const VoucherDocument& doc) {
    QStringList lines;
    for (int r = 1; r <= doc.LineCount(); ++r) {
        const VoucherLine& l = doc.Line(r);
        lines << QStringLiteral("%1:%2:%3")
                     .arg(l[kColKjdm])
                     .arg(Cents(l[kColJfJE]))
                     .arg(Cents(l[kColDfJE]));
    }
    return lines.join(u',');
}

int OneShot(VoucherDocument& doc, const QString& action, int pzh, const QString& zy) {
    bool ok = false;
    if (action == u"insert") {
        BeginInsert(doc, pzh);
        SetLine(doc, 1, QStringLiteral("1001"), 100, 0, zy);
        SetLine(doc, 2, QStringLiteral("4001"), 0, 100, zy);
        ok = doc.Save();
    } else if (action == u"amounts" || action == u"addline") {
        if (!Load(doc, pzh)) {
            Say(QStringLiteral("NO"));
            return 1;
        }
        doc.BeginModify();
        const double add = action == u"amounts" ? 5 : 50;
        doc.EditCell(kColZy, 1, zy);
        doc.EditCell(kColJfJE, 1, NumberCellText(CellNumber(doc.Line(1)[kColJfJE]) + add));
        if (action == u"amounts") {
            doc.EditCell(kColZy, 2, zy);
            doc.EditCell(kColDfJE, 2, NumberCellText(CellNumber(doc.Line(2)[kColDfJE]) + add));
        } else {
            SetLine(doc, doc.LineCount() + 1, QStringLiteral("4001"), 0, add, zy);
        }
        ok = doc.Save();
    } else if (action == u"delete") {
        if (!Load(doc, pzh)) {
            Say(QStringLiteral("NO"));
            return 1;
        }
        doc.DeleteVoucher();
        ok = doc.LineCount() == 1 && doc.Line(1)[kColKjdm].isEmpty() && doc.StoredRows().empty();
    } else {
        return 2;
    }
    Say(ok ? QStringLiteral("OK") : QStringLiteral("NO"));
    return 0;
}

// The summary all lines of the loaded voucher share, or empty when they do not share one.
QString SharedSummary(const VoucherDocument& doc) {
    const QString zy = doc.Line(1)[kColZy];
    for (int r = 2; r <= doc.LineCount(); ++r) {
        if (doc.Line(r)[kColZy] != zy) {
            return QString();
        }
    }
    return zy;
}

int Mix(VoucherDocument& doc, YesHandler& handler, int copy, unsigned seed, int operations) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int op = 1; op <= operations; ++op) {
        const QString version = QStringLiteral("%1.%2").arg(copy).arg(op);
        int pzhMax = 0;
        QString error;
        if (!ReadMonthMaxPzh(doc.SetInfo().dbFile, 2024, 5, &pzhMax, &error)) {
            Say(QStringLiteral("F ") + error);
            continue;
        }
        const int kind = below(20);
        if (kind < 7 || pzhMax == 0) {
            // A new voucher of 2 to 4 lines, inserted before a number or appended.
            const QString uid = QStringLiteral("V%1-%2").arg(copy).arg(op);
            const QString zy = uid + u'/' + version;
            BeginInsert(doc, pzhMax == 0 ? 1 : 1 + below(pzhMax));
            Pause(below(6));
            const int credits = 1 + below(3);
            double total = 0;
            for (int c = 0; c < credits; ++c) {
                const double amount = 1 + below(500);
                SetLine(doc, 2 + c, QStringLiteral("4001"), 0, amount, zy);
                total += amount;
            }
            SetLine(doc, 1, QStringLiteral("1001"), total, 0, zy);
            const QString lines = LinesText(doc);
            if (doc.Save()) {
                Say(QStringLiteral("S %1 %2 - %3").arg(uid, version, lines));
            } else {
                Say(QStringLiteral("R %1 %2 -").arg(uid, version));
                handler.last.clear();
                doc.Cancel();
            }
            continue;
        }
        const int pzh = 1 + below(pzhMax);
        if (!Load(doc, pzh)) {
            continue;  // an empty number
        }
        const QString loaded = SharedSummary(doc);
        if (loaded.isEmpty() || !loaded.contains(u'/')) {
            Say(QStringLiteral("V number %1: %2").arg(pzh).arg(LinesText(doc)));
            continue;
        }
        const QString uid = loaded.section(u'/', 0, 0);
        const QString base = loaded.section(u'/', 1);
        if (kind < 15) {
            doc.BeginModify();
            Pause(below(10));
            const QString zy = uid + u'/' + version;
            if (below(2) == 0) {
                // New amounts on every line.
                double total = 0;
                for (int r = 2; r <= doc.LineCount(); ++r) {
                    const double amount = 1 + below(500);
                    doc.EditCell(kColDfJE, r, NumberCellText(amount));
                    total += amount;
                }
                doc.EditCell(kColJfJE, 1, NumberCellText(total));
            } else {
                // One credit line more.
                const double amount = 1 + below(100);
                SetLine(doc, doc.LineCount() + 1, QStringLiteral("4001"), 0, amount, zy);
                doc.EditCell(kColJfJE, 1,
                             NumberCellText(CellNumber(doc.Line(1)[kColJfJE]) + amount));
            }
            for (int r = 1; r <= doc.LineCount(); ++r) {
                doc.EditCell(kColZy, r, zy);
            }
            const QString lines = LinesText(doc);
            if (doc.Save()) {
                Say(QStringLiteral("S %1 %2 %3 %4").arg(uid, version, base, lines));
            } else {
                Say(QStringLiteral("R %1 %2 %3").arg(uid, version, base));
                doc.Cancel();
            }
        } else {
            Pause(below(10));
            handler.last.clear();
            doc.DeleteVoucher();
            const bool deleted = handler.last == QStringLiteral("删除完毕！");
            Say((deleted ? QStringLiteral("D ") : QStringLiteral("Q ")) + uid + u' ' + base);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: voucher_process_helper DB ACTION ...\n");
        return 2;
    }
    InitQxTable();
    CurUserMc = QStringLiteral("张三");
    CurUserQx = QString(QxCount, u'1');
    const bool mix = args[2] == u"mix";
    YesHandler handler(!mix);
    SetMessageHandler(&handler);

    VoucherSetInfo info;
    info.dbFile = args[1];
    info.zg = QStringLiteral("赵六");
    info.jz = QStringLiteral("王五");
    info.sh = QStringLiteral("李四");
    info.beginYear = 2023;
    info.beginMonth = 4;
    info.jzYear = 2024;
    info.jzMonth = 5;
    VoucherDocument doc;
    QString error;
    if (!doc.SetAccountSet(info, &error)) {
        Say(QStringLiteral("F ") + error);
        return 1;
    }
    int rc = 0;
    if (mix) {
        if (args.size() != 6) {
            return 2;
        }
        rc = Mix(doc, handler, args[3].toInt(), args[4].toUInt(), args[5].toInt());
    } else {
        rc = OneShot(doc, args[2], args[3].toInt(), args.value(4));
    }
    DbDetail::DropIdle();
    SetMessageHandler(nullptr);
    return rc;
}
