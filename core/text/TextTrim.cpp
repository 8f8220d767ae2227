#include "core/text/TextTrim.h"

namespace {

bool Drop(QChar c) {
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

}  // namespace

QString TrimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && Drop(text.at(begin))) {
        ++begin;
    }
    while (end > begin && Drop(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}
