/*
 * Turns grid column widths into the dialog's list texts and the ticks on that list back into
 * widths; entry i stands for column i + 1.
 */
#include "analysis/summary/GridColHideCore.h"

namespace GridColHide {

QStringList Entries(const std::vector<int>& widths) {
    QStringList entries;
    for (size_t c = 1; c < widths.size(); ++c) {
        QString entry = QStringLiteral("第") + QString::number(c) + QStringLiteral("列");
        if (widths[c] <= 0) {
            entry += kHiddenMarker;
        }
        entries << entry;
    }
    return entries;
}

std::vector<int> Apply(const std::vector<int>& widths, const QStringList& entries,
                       const std::vector<bool>& ticked) {
    std::vector<int> result = widths;
    for (int i = 0; i < entries.size() && static_cast<size_t>(i) + 1 < result.size(); ++i) {
        const bool tick = static_cast<size_t>(i) < ticked.size() && ticked[static_cast<size_t>(i)];
        // The marker in the text is what keeps a hidden column hidden: widths {20, 0, 80} with
        // nothing ticked give {20, -1, 120}.
        const bool hidden = entries[i].contains(QStringLiteral("隐藏"), Qt::CaseInsensitive);
        result[static_cast<size_t>(i) + 1] = tick || hidden ? -1 : 120;
    }
    return result;
}

}  // namespace GridColHide
