#pragma once
// The run parameters: twelve switches and settings of the whole installation in cw.ini section
// [RunParams], each read with the default "0" by the code it governs when that code runs, so a
// change takes effect when the governed window next opens.  For the ten check-box switches "0"
// means on; for XLS_WPS "0" means Excel first; IME_chn is the index (from 0) of the keyboard
// layout in ImeList() that the summary column switches to, "-1" for none.

#include <array>

#include <QString>
#include <QStringList>

inline const QString kRunParamsSection = QStringLiteral("RunParams");

// The twelve keys in the order the run parameters window writes them.
const QStringList& RunParamKeys();

// The state of the window's controls: the spreadsheet choice, the ten switches (in the order of
// RunParamKeys without XLS_WPS and IME_chn) and the chosen layout (-1: none).
struct RunParamsState {
    bool excelFirst = true;
    std::array<bool, 10> switches{};
    int imeIndex = -1;
};

// The keys of the ten switches, in the order of RunParamsState::switches.
const QStringList& RunParamSwitchKeys();

// Reads the twelve keys of `iniFile` (default "0"); `imeCount` entries are in the layout list.
// An IME_chn that is not a whole number, or an index outside the list, chooses nothing.
RunParamsState ReadRunParams(const QString& iniFile, int imeCount);

// The value the window writes for each key, in the order of RunParamKeys.
QStringList RunParamValues(const RunParamsState& state);

// Writes all twelve keys in order.  False, with the reason, at the first key that cannot be
// written (the keys before it stay written).
[[nodiscard]] bool WriteRunParams(const QString& iniFile, const RunParamsState& state,
                                  QString* error);
