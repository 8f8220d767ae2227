#include "core/db/SavedQueries.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "core/db/DbConnection.h"
#include "core/db/DbConnectionPool.h"
#include "core/db/DbSchema.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/SqlText.h"

namespace SavedQueries {
namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool SetError(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// Reads "PARAMETERS a Text, b Short [;]".
bool ParseParameters(const QString& statement, ParamList* params, QString* error) {
    static const QRegularExpression head(QStringLiteral("^\\s*PARAMETERS\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString list = statement;
    list.remove(head);
    static const QRegularExpression item(QStringLiteral(
        "^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+([A-Za-z]+)\\s*(\\(\\s*\\d+\\s*\\))?\\s*$"));
    for (const QString& part : list.split(u',')) {
        const QRegularExpressionMatch m = item.match(part);
        ParamType type = ParamType::Undeclared;
        if (!m.hasMatch() || !ParseTypeName(m.captured(2), &type)) {
            return SetError(error, QStringLiteral("参数声明无法识别：%1").arg(part.trimmed()));
        }
        for (const Param& p : *params) {
            if (SameName(p.name, m.captured(1))) {
                return SetError(error, QStringLiteral("参数 %1 声明了两次").arg(p.name));
            }
        }
        params->push_back(Param{m.captured(1), type});
    }
    return true;
}

// Writes the registry rows of one view.
bool Register(DbConnection& conn, const QString& view, const ParamList& params, QString* error) {
    if (!conn.Exec(QStringLiteral("DELETE FROM %1 WHERE queryName = ?")
                       .arg(DbSchema::QuoteIdentifier(DbSchema::kQueryParamsTable)),
                   {view}, error)) {
        return false;
    }
    int pos = 1;
    for (const Param& p : params) {
        if (!conn.Exec(QStringLiteral("INSERT INTO %1 (queryName, pos, paramName, paramType) "
                                      "VALUES (?, ?, ?, ?)")
                           .arg(DbSchema::QuoteIdentifier(DbSchema::kQueryParamsTable)),
                       {view, pos++, p.name, TypeName(p.type)}, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString TypeName(ParamType type) {
    switch (type) {
        case ParamType::Text:
            return QStringLiteral("TEXT");
        case ParamType::Short:
            return QStringLiteral("SHORT");
        case ParamType::Long:
            return QStringLiteral("LONG");
        case ParamType::Double:
            return QStringLiteral("DOUBLE");
        case ParamType::Undeclared:
            break;
    }
    return {};
}

bool ParseTypeName(const QString& name, ParamType* type) {
    QString n = name.trimmed().toUpper();
    const qsizetype paren = n.indexOf(u'(');
    if (paren >= 0) {
        n = n.left(paren).trimmed();
    }
    if (n == QLatin1String("TEXT")) {
        *type = ParamType::Text;
    } else if (n == QLatin1String("SHORT")) {
        *type = ParamType::Short;
    } else if (n == QLatin1String("LONG")) {
        *type = ParamType::Long;
    } else if (n == QLatin1String("DOUBLE")) {
        *type = ParamType::Double;
    } else if (n.isEmpty()) {
        *type = ParamType::Undeclared;
    } else {
        return false;
    }
    return true;
}

bool MergeParams(ParamList* into, const ParamList& from, QString* error) {
    for (const Param& p : from) {
        auto it = std::find_if(into->begin(), into->end(),
                               [&](const Param& q) { return SameName(q.name, p.name); });
        if (it == into->end()) {
            into->push_back(p);
        } else if (it->type == ParamType::Undeclared) {
            it->type = p.type;
        } else if (p.type != ParamType::Undeclared && p.type != it->type) {
            return SetError(error, QStringLiteral("参数 %1 的类型声明不一致（%2 与 %3）")
                                       .arg(p.name, TypeName(it->type), TypeName(p.type)));
        }
    }
    return true;
}

bool MergeParamsInTextOrder(ParamList* into, const Registry& registry, const QStringList& names,
                            const QByteArray& sql, bool unnamedLast, QString* error) {
    const std::vector<SqlText::Token> tokens = SqlText::Tokenize(sql);
    std::vector<std::pair<int, QString>> ordered;  // offset in the text, registry key
    for (const QString& name : names) {
        int offset = SqlText::FirstIdentifierOffset(tokens, sql, name);
        if (offset < 0) {
            if (!unnamedLast) {
                continue;
            }
            offset = std::numeric_limits<int>::max();
        }
        ordered.emplace_back(offset, name.toLower());
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : ordered) {
        if (!MergeParams(into, registry.value(entry.second), error)) {
            return false;
        }
    }
    return true;
}

bool ConvertValue(const Param& param, const QVariant& value, QVariant* out, QString* error) {
    const bool isNull = !value.isValid() || value.isNull();
    auto refuse = [&](const QString& kind) {
        return SetError(
            error, QStringLiteral("查询参数 %1 的值“%2”不是%3")
                       .arg(param.name, isNull ? QStringLiteral("(空)") : value.toString(), kind));
    };
    switch (param.type) {
        case ParamType::Undeclared:
            *out = value;
            return true;
        case ParamType::Text:
            *out = isNull ? QVariant() : QVariant(value.toString());
            return true;
        case ParamType::Short:
        case ParamType::Long: {
            const qint64 low =
                param.type == ParamType::Short ? -32768 : std::numeric_limits<qint32>::min();
            const qint64 high =
                param.type == ParamType::Short ? 32767 : std::numeric_limits<qint32>::max();
            const QString kind = param.type == ParamType::Short ? QStringLiteral("短整数")
                                                                : QStringLiteral("长整数");
            if (isNull) {
                return refuse(kind);
            }
            bool ok = false;
            qint64 n = 0;
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                const double d = value.toDouble();
                ok = d == static_cast<double>(static_cast<qint64>(d));
                n = static_cast<qint64>(d);
            } else {
                n = value.toString().trimmed().toLongLong(&ok);
            }
            if (!ok || n < low || n > high) {
                return refuse(kind);
            }
            *out = QVariant(static_cast<qlonglong>(n));
            return true;
        }
        case ParamType::Double: {
            if (isNull) {
                return refuse(QStringLiteral("数值"));
            }
            bool ok = false;
            const double d = value.toString().trimmed().toDouble(&ok);
            if (!ok) {
                return refuse(QStringLiteral("数值"));
            }
            *out = QVariant(d);
            return true;
        }
    }
    return false;
}

bool LoadRegistry(sqlite3* db, Registry* registry, QString* error) {
    registry->clear();
    const QByteArray table = DbSchema::kQueryParamsTable.toUtf8();
    if (sqlite3_table_column_metadata(db, "main", table.constData(), "queryName", nullptr, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK) {
        return true;  // no registry table: no saved query has parameters
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql =
        "SELECT queryName, paramName, paramType FROM \"" + table + "\" ORDER BY queryName, pos";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        return SetError(error, DbDetail::LastError(db));
    }
    int rc = SQLITE_ROW;
    bool ok = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Param p;
        p.name = DbDetail::ColumnValue(stmt, 1).toString();
        ok = ok && ParseTypeName(DbDetail::ColumnValue(stmt, 2).toString(), &p.type);
        (*registry)[DbDetail::ColumnValue(stmt, 0).toString().toLower()].push_back(p);
    }
    const QString why = DbDetail::LastError(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        return SetError(error, why);
    }
    if (!ok) {
        return SetError(error, QStringLiteral("查询参数登记表中有无法识别的类型"));
    }
    return true;
}

bool ParseDefinitions(const QString& text, std::vector<Definition>* definitions, QString* error) {
    static const QRegularExpression createView(
        QStringLiteral(
            "^\\s*CREATE\\s+VIEW\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|`[^`]+`|[^\\s(]+)\\s+AS\\s"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameters(QStringLiteral("^\\s*PARAMETERS\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
    ParamList pending;
    bool havePending = false;
    for (const QString& statement : SqlText::SplitStatements(text)) {
        // Comments before the statement do not count.
        QString body = statement;
        const QByteArray utf8 = body.toUtf8();
        for (const SqlText::Token& t : SqlText::Tokenize(utf8)) {
            if (t.kind != SqlText::TokenKind::Space && t.kind != SqlText::TokenKind::Comment) {
                body = QString::fromUtf8(utf8.mid(t.start));
                break;
            }
        }
        if (parameters.match(body).hasMatch()) {
            if (havePending) {
                return SetError(error,
                                QStringLiteral("两个参数声明之间没有视图：%1").arg(body.left(80)));
            }
            pending.clear();
            if (!ParseParameters(body, &pending, error)) {
                return false;
            }
            havePending = true;
            continue;
        }
        const QRegularExpressionMatch m = createView.match(body);
        if (!m.hasMatch()) {
            return SetError(
                error, QStringLiteral("既不是参数声明也不是 CREATE VIEW：%1").arg(body.left(80)));
        }
        QString name = m.captured(1);
        if (name.size() >= 2 &&
            (name.front() == u'"' || name.front() == u'[' || name.front() == u'`')) {
            name = name.mid(1, name.size() - 2);
        }
        definitions->push_back(Definition{name, havePending ? pending : ParamList{}, body});
        pending.clear();
        havePending = false;
    }
    if (havePending) {
        return SetError(error, QStringLiteral("参数声明之后没有视图"));
    }
    return true;
}

bool CreateSavedQueries(DbConnection& conn, const std::vector<Definition>& definitions,
                        QString* error) {
    if (!conn.IsOpen()) {
        return SetError(error, QStringLiteral("数据库连接没有打开"));
    }
    DbTransaction tx(conn);
    if (!tx.IsActive()) {
        return SetError(error, tx.ErrorText());
    }
    const DbSchema::Table* registryTable = DbSchema::FindTable(DbSchema::kQueryParamsTable);
    QString why;
    const QByteArray tableName = DbSchema::kQueryParamsTable.toUtf8();
    if (sqlite3_table_column_metadata(conn.State()->db, "main", tableName.constData(), "queryName",
                                      nullptr, nullptr, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (!conn.Exec(DbSchema::CreateTableSql(*registryTable), {}, &why)) {
            return SetError(error, why);
        }
        for (const QString& sql : DbSchema::CreateIndexSql(*registryTable)) {
            if (!conn.Exec(sql, {}, &why)) {
                return SetError(error, why);
            }
        }
    }
    // The parameters of every view created so far (those already in the database included).
    Registry known;
    if (!LoadRegistry(conn.State()->db, &known, &why)) {
        return SetError(error, why);
    }
    for (const Definition& d : definitions) {
        auto fail = [&](const QString& reason) {
            return SetError(error, QStringLiteral("无法建立查询 %1：%2").arg(d.name, reason));
        };
        if (!conn.Exec(d.createSql, {}, &why)) {
            return fail(why);
        }
        // The saved queries it reads itself, in the order it names them.
        std::vector<DbDetail::Read> reads;
        if (!DbDetail::CollectReads(
                *conn.State(), QStringLiteral("SELECT * FROM ") + DbSchema::QuoteIdentifier(d.name),
                &reads, &why)) {
            return fail(why);
        }
        const QByteArray body = SqlText::QuoteJetFunctionNames(d.createSql.toUtf8());
        const std::vector<SqlText::Token> tokens = SqlText::Tokenize(body);
        // A read inside a common table expression of the view names the expression (a name of
        // the view's own text that is no saved query) as its innermost view: it is the view's
        // own read too.
        auto readByView = [&](const DbDetail::Read& r) {
            return SameName(r.view, d.name) ||
                   (!r.view.isEmpty() && !known.contains(r.view.toLower()) &&
                    SqlText::FirstIdentifierOffset(tokens, body, r.view) >= 0);
        };
        QStringList sources;  // as read, each saved query once
        QStringList sourceKeys;
        for (const DbDetail::Read& r : reads) {
            const QString key = r.object.toLower();
            if (!readByView(r) || !known.contains(key) || sourceKeys.contains(key)) {
                continue;
            }
            sources << r.object;
            sourceKeys << key;
        }
        ParamList params;
        if (!MergeParamsInTextOrder(&params, known, sources, body, true, &why)) {
            return fail(why);
        }
        if (!MergeParams(&params, d.declared, &why)) {
            return fail(why);
        }
        ParamList used;
        for (const QString& name : SqlText::QpParameterNames(body)) {
            used.push_back(Param{name, ParamType::Undeclared});
        }
        if (!MergeParams(&params, used, &why) || !Register(conn, d.name, params, &why)) {
            return fail(why);
        }
        known.insert(d.name.toLower(), params);
    }
    if (!tx.Commit()) {
        return SetError(error, tx.ErrorText());
    }
    return true;
}

bool CreateSavedQueriesFromFolder(DbConnection& conn, const QString& folder, QString* error) {
    const QDir dir(folder);
    if (!dir.exists()) {
        return true;
    }
    std::vector<Definition> definitions;
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            return SetError(error,
                            QStringLiteral("无法读取 %1：%2").arg(f.fileName(), f.errorString()));
        }
        QString why;
        if (!ParseDefinitions(QString::fromUtf8(f.readAll()), &definitions, &why)) {
            return SetError(error, f.fileName() + QStringLiteral("：") + why);
        }
    }
    return CreateSavedQueries(conn, definitions, error);
}

}  // namespace SavedQueries
