#include "common/database/table_info.h"

#include <algorithm>
#include <cstring>

bool ColumnInfo::isAutoIncrement() const
{
    return std::strstr(constraint, "AUTOINCREMENT") != nullptr;
}

bool ColumnInfo::requiredOnInsert() const
{
    return !nullable && !hasDefault() && !isAutoIncrement() && !hidden;
}

QString ColumnInfo::defaultExpression() const
{
    switch (defaultValue) {
    case ColumnDefault::Now:
        return QStringLiteral("CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)");
    case ColumnDefault::Zero:
        return QStringLiteral("0");
    case ColumnDefault::NoDefault:
        break;
    }
    return QStringLiteral("NULL");
}

QString ColumnInfo::definition() const
{
    QString sql = quoted(name);
    sql += kind == ColumnKind::Text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER");
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (defaultValue == ColumnDefault::Now)
        sql += QStringLiteral(" DEFAULT (") + defaultExpression() + QLatin1Char(')');
    else if (defaultValue == ColumnDefault::Zero)
        sql += QStringLiteral(" DEFAULT 0");
    if (kind == ColumnKind::Flag)
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(name));
    if (*constraint)
        sql += QLatin1Char(' ') + QString::fromLatin1(constraint);
    return sql;
}

int TableInfo::indexOf(QStringView sqlName) const
{
    for (int i = 0; i < columnCount; ++i) {
        if (sqlName == QLatin1String(columns[i].name))
            return i;
    }
    return -1;
}

bool TableInfo::isKey(int index) const
{
    for (int k = 0; k < keyCount; ++k) {
        if (keyColumns[k] == index)
            return true;
    }
    return false;
}

QString TableInfo::createStatement() const
{
    QStringList parts;
    for (int i = 0; i < columnCount; ++i) {
        if (!columns[i].hidden)
            parts << columns[i].definition();
    }
    if (keyCount == 2) {
        parts << QStringLiteral("PRIMARY KEY (%1, %2)")
                     .arg(quoted(columns[keyColumns[0]].name), quoted(columns[keyColumns[1]].name));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(name), parts.join(QStringLiteral(", ")));
}

QString TableInfo::selectList(const QString &tableRef, const QString &prefix) const
{
    QStringList parts;
    const QString ref = quoted(tableRef) + QLatin1Char('.');
    for (int i = 0; i < columnCount; ++i) {
        if (columns[i].hidden)
            continue;
        QString part = ref + quoted(columns[i].name);
        if (!prefix.isEmpty())
            part += QStringLiteral(" AS ") + quoted(prefix + QLatin1Char('.') + QLatin1String(columns[i].name));
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

QString quoted(const char *identifier)
{
    return quoted(QString::fromLatin1(identifier));
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void ColumnValues::set(int column, SqlValue value)
{
    const quint64 bit = quint64(1) << column;
    if (m_mask & bit) {
        for (Entry &e : m_entries) {
            if (e.column == column) {
                e.value = std::move(value);
                return;
            }
        }
    }
    m_mask |= bit;
    if (m_entries.empty() || m_entries.back().column < column) {
        m_entries.push_back({column, std::move(value)});
        return;
    }
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), column,
                               [](const Entry &e, int c) { return e.column < c; });
    m_entries.insert(at, Entry{column, std::move(value)});
}

const SqlValue *ColumnValues::find(int column) const
{
    if (!has(column))
        return nullptr;
    for (const Entry &e : m_entries) {
        if (e.column == column)
            return &e.value;
    }
    return nullptr;
}

QString RefusedField::reasonText() const
{
    switch (reason) {
    case Missing:
        return QStringLiteral("a required value is missing");
    case EmptyValue:
        return QStringLiteral("the column does not accept an empty value");
    case NotAFlag:
        return QStringLiteral("a flag must be 0 or 1");
    case WrongType:
        return QStringLiteral("the value is of the wrong type");
    }
    return {};
}

QList<RefusedField> validateColumns(const TableInfo &table, const ColumnValues &values, WriteMode mode)
{
    QList<RefusedField> refused;
    // Both the columns and the present values are in column order.
    auto next = values.entries().begin();
    const auto end = values.entries().end();
    for (int i = 0; i < table.columnCount; ++i) {
        const ColumnInfo &c = table.columns[i];
        if (next == end || next->column != i) {
            if (mode == WriteMode::Insert && c.requiredOnInsert())
                refused.append({c.fieldName(), RefusedField::Missing});
            continue;
        }
        const SqlValue &v = (next++)->value;
        if (v.isNull()) {
            if (!c.nullable)
                refused.append({c.fieldName(), RefusedField::EmptyValue});
            continue;
        }
        const bool wantText = c.kind == ColumnKind::Text;
        if (wantText != v.isText() || v.isReal()) {
            refused.append({c.fieldName(), RefusedField::WrongType});
            continue;
        }
        if (c.kind == ColumnKind::Flag && v.toInteger() != 0 && v.toInteger() != 1)
            refused.append({c.fieldName(), RefusedField::NotAFlag});
    }
    return refused;
}

static QString invalidDataMessage(const QString &rowText, const QList<RefusedField> &fields)
{
    QStringList parts;
    for (const RefusedField &f : fields)
        parts << f.field + QStringLiteral(": ") + f.reasonText();
    return QStringLiteral("Invalid data: %1 in %2").arg(parts.join(QStringLiteral("; ")), rowText);
}

InvalidDataError::InvalidDataError(const QString &rowText, const QList<RefusedField> &fields)
    : DatabaseError(invalidDataMessage(rowText, fields)), m_rowText(rowText), m_fields(fields)
{
}

QStringList InvalidDataError::fieldNames() const
{
    QStringList names;
    for (const RefusedField &f : m_fields)
        names << f.field;
    return names;
}
