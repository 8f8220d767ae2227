#include "core/dialogs/ParamsCore.h"

#include "core/base/MyIniFile.h"

const QStringList& RunParamKeys() {
    static const QStringList keys = {
        QStringLiteral("XLS_WPS"),         QStringLiteral("PZOrder"),
        QStringLiteral("ShowMultiJD"),     QStringLiteral("CheckMultiJD"),
        QStringLiteral("CheckKjkm_LbFx"),  QStringLiteral("CheckQmjz_kjkm"),
        QStringLiteral("CheckQmjz_order"), QStringLiteral("CheckQmjz_zy"),
        QStringLiteral("CheckSzkm_fx"),    QStringLiteral("CheckSzkm_jdph"),
        QStringLiteral("CheckSzkm_ye0"),   QStringLiteral("IME_chn"),
    };
    return keys;
}

const QStringList& RunParamSwitchKeys() {
    static const QStringList keys = RunParamKeys().mid(1, 10);
    return keys;
}

RunParamsState ReadRunParams(const QString& iniFile, int imeCount) {
    const auto read = [&iniFile](const QString& key) {
        return IniReadString(iniFile, kRunParamsSection, key, QStringLiteral("0"));
    };
    RunParamsState state;
    state.excelFirst = read(QStringLiteral("XLS_WPS")) == QStringLiteral("0");
    for (int i = 0; i < 10; ++i) {
        state.switches[static_cast<std::size_t>(i)] =
            read(RunParamSwitchKeys().at(i)) == QStringLiteral("0");
    }
    bool number = false;
    const int ime = read(QStringLiteral("IME_chn")).toInt(&number);
    state.imeIndex = number && ime >= 0 && ime < imeCount ? ime : -1;
    return state;
}

QStringList RunParamValues(const RunParamsState& state) {
    const auto flag = [](bool on) { return on ? QStringLiteral("0") : QStringLiteral("1"); };
    QStringList values{flag(state.excelFirst)};
    for (const bool on : state.switches) {
        values << flag(on);
    }
    values << QString::number(state.imeIndex);
    return values;
}

bool WriteRunParams(const QString& iniFile, const RunParamsState& state, QString* error) {
    const QStringList values = RunParamValues(state);
    for (int i = 0; i < RunParamKeys().size(); ++i) {
        if (!IniWriteString(iniFile, kRunParamsSection, RunParamKeys().at(i), values.at(i),
                            error)) {
            return false;
        }
    }
    return true;
}
