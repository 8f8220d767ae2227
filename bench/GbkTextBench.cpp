// GBK text measuring on typical book texts (account names, summaries: Chinese with some ASCII):
// the time per character of Gbk::ByteLength, CutToBytes, Chars, Encode and GetPyCode, and the
// time of the first call (which builds the GBK table).
//
//   bench_gbk_text

#include <chrono>
#include <cstdio>

#include <QString>
#include <QStringList>

#include "core/text/GbkText.h"
#include "core/text/MyStrUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

template <typename F>
void Time(const char* what, const QStringList& texts, int rounds, F f) {
    qsizetype chars = 0;
    long long sink = 0;
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const QString& t : texts) {
            sink += f(t);
            chars += t.size();
        }
    }
    const double s = Seconds(start);
    std::printf("%-12s %8.1f ns/char  (%lld)\n", what, s * 1e9 / static_cast<double>(chars),
                sink % 10);
}

}  // namespace

int main() {
    const QStringList texts = {
        QStringLiteral("银行存款-中国工商银行北京分行营业部"),
        QStringLiteral("1002.01 现金"),
        QStringLiteral("应交税费-应交增值税（进项税额）"),
        QStringLiteral("支付2024年第3季度房租及物业管理费 A-12号楼"),
        QStringLiteral("Customer ABC 有限公司 货款"),
    };
    const auto first = Clock::now();
    const int firstLength = Gbk::ByteLength(QStringLiteral("账"));
    std::printf("first call   %8.3f ms  (%d)\n", Seconds(first) * 1e3, firstLength);

    constexpr int kRounds = 20000;
    Time("ByteLength", texts, kRounds, [](const QString& t) { return Gbk::ByteLength(t); });
    Time("CutToBytes", texts, kRounds,
         [](const QString& t) { return Gbk::CutToBytes(t, 20).size(); });
    Time("Chars", texts, kRounds, [](const QString& t) { return Gbk::Chars(t).size(); });
    Time("Encode", texts, kRounds, [](const QString& t) { return Gbk::Encode(t).size(); });
    Time("GetPyCode", texts, kRounds, [](const QString& t) { return GetPyCode(t, 1, 8).size(); });
    return 0;
}
