/*
 * Stores a page table as a list of text rows, each kept at the column count, plus an optional
 * parameter range that decides which data rows name a parameter. Every cell access goes through
 * the bounds test, so an address outside gives empty text or false. Parameter lookups scan data
 * rows from 1 upward, parse column 0 strictly and skip rows outside the range; the organ value
 * getter and setter build on that scan.
 */
#include "TPageTable.h"

#include "TDecimal.h"

#include <algorithm>

TPageTable::TPageTable(int rowCount, int columnCount)
{
    // Columns are set first so each row added next is created at full width.
    setColumnCount(columnCount);
    setRowCount(rowCount);
}

void TPageTable::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    // Shrinking drops trailing rows; growing appends rows of empty cells, e.g. 3 rows to 5 at 4
    // columns appends two rows of four empty strings.
    if (rows < rowCount()) {
        m_rows.resize(rows);
        return;
    }
    while (rowCount() < rows) {
        QStringList row;
        row.resize(m_columnCount);
        m_rows.append(row);
    }
}

void TPageTable::setColumnCount(int columns)
{
    m_columnCount = std::max(columns, 0);
    for (QStringList& row : m_rows)
        row.resize(m_columnCount);
}

bool TPageTable::contains(int column, int row) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < m_columnCount;
}

QString TPageTable::cell(int column, int row) const
{
    return contains(column, row) ? m_rows[row][column] : QString();
}

bool TPageTable::setCell(int column, int row, const QString& text)
{
    if (!contains(column, row))
        return false;
    m_rows[row][column] = text;
    return true;
}

QStringList TPageTable::rowCells(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row] : QStringList();
}

void TPageTable::setRowCells(int row, const QStringList& fields)
{
    if (row < 0 || row >= rowCount())
        return;
    clearRow(row);
    const int count = std::min(static_cast<int>(fields.size()), m_columnCount);
    for (int column = 0; column < count; ++column)
        m_rows[row][column] = fields[column];
}

void TPageTable::clearRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    for (QString& text : m_rows[row])
        text.clear();
}

int TPageTable::CellInt(int column, int row) const
{
    return TDecimal::orZero(cell(column, row));
}

TPageTable& TPageTable::operator=(const TPageTable& other)
{
    m_columnCount = other.m_columnCount;
    m_rows = other.m_rows;
    // E.g. an organ table ranged 1 to 599, assigned from one ranged 600 to 899, keeps 1 to 599.
    if (!m_parameterRange)
        m_parameterRange = other.m_parameterRange;
    return *this;
}

TPageTable& TPageTable::operator=(TPageTable&& other)
{
    m_columnCount = other.m_columnCount;
    m_rows = std::move(other.m_rows);
    if (!m_parameterRange)
        m_parameterRange = other.m_parameterRange;
    return *this;
}

void TPageTable::setParameterRange(int low, int high)
{
    m_parameterRange = std::make_pair(low, high);
}

bool TPageTable::HasForeignNumber(int row) const
{
    // Header and rows past the end are never foreign, nor is any row without a range. Text that
    // does not parse is not foreign either: with range 600 to 899, "42" is foreign, "abc" is not.
    if (row < 1 || row >= rowCount() || !m_parameterRange)
        return false;
    const std::optional<int> number = TDecimal::parse(cell(numberColumn, row));
    return number && (*number < m_parameterRange->first || *number > m_parameterRange->second);
}

TPageTable TPageTable::WithoutForeignRows() const
{
    TPageTable kept = *this;
    // Bottom-up removal keeps the indices of rows not yet visited valid in the copy, while the
    // test reads this unchanged table.
    for (int row = rowCount() - 1; row >= 1; --row) {
        if (HasForeignNumber(row))
            kept.m_rows.removeAt(row);
    }
    return kept;
}

std::optional<int> TPageTable::ParameterNumberOf(int row) const
{
    if (row < 1 || row >= rowCount() || HasForeignNumber(row))
        return std::nullopt;
    return TDecimal::parse(cell(numberColumn, row));
}

int TPageTable::RowOfParameter(int number, QList<int>* skippedRows) const
{
    // The scan stops at the first match, so skippedRows gets only rows above it; with no match
    // every unusable data row is appended.
    for (int row = 1; row < rowCount(); ++row) {
        const std::optional<int> rowNumber = ParameterNumberOf(row);
        if (!rowNumber) {
            if (skippedRows)
                skippedRows->append(row);
            continue;
        }
        if (*rowNumber == number)
            return row;
    }
    return -1;
}

int TPageTable::OrganValueOf(int number, QList<int>* skippedRows) const
{
    const int row = RowOfParameter(number, skippedRows);
    // A missing row and a non-numeric value both give 0 and cannot be told apart here.
    return row < 0 ? 0 : CellInt(valueColumn, row);
}

int TPageTable::SetOrganValueOf(int number, int value, QList<int>* skippedRows)
{
    const int row = RowOfParameter(number, skippedRows);
    // setCell fails when the table has fewer than three columns, which also gives -1 with nothing
    // written.
    if (row < 0 || !setCell(valueColumn, row, QString::number(value)))
        return -1;
    return row;
}
