/*
 * Writes texts and numbers into table cells; Number formats a value when it first meets it and
 * afterwards takes the text from a cache that stops growing at 4096 entries.
 */
#include "datagrid.h"

#include <QTableWidget>
#include <cmath>

#include "controls.h"
#include "kv_core.h"
#include "rm_format.h"

namespace kv {

TDataGridWriter::TDataGridWriter(QTableWidget* table, std::int32_t width, std::int32_t decimals)
    : table_(table), width_(width), decimals_(decimals)
{
}

void TDataGridWriter::Text(int col, int row, const QString& text)
{
    // The column comes first here but second in the Qt calls below. A cell outside the table
    // raises an error before any item is made.
    if (col < 0 || col >= table_->columnCount() || row < 0 || row >= table_->rowCount()) RaiseRangeError();
    // An item already there only gets new text; a new one belongs to the table.
    if (QTableWidgetItem* item = table_->item(row, col)) item->setText(text);
    else table_->setItem(row, col, new QTableWidgetItem(text));
}

void TDataGridWriter::Text(int col, int row, const std::string& text) { Text(col, row, Qs(text)); }

void TDataGridWriter::Number(int col, int row, long double value)
{
    // A bounded cache: a column of measurements, all different, formats each value itself.
    constexpr std::size_t MaxTexts = 4096;
    auto it = texts_.find(value);
    if (it == texts_.end()) {
        const QString text = Qs(FormatExt(value, width_, decimals_));
        // -0 equals 0 but shows its sign; NaN equals nothing.
        if (texts_.size() >= MaxTexts || value != value || (value == 0 && std::signbit(value))) {
            Text(col, row, text);
            return;
        }
        it = texts_.emplace(value, text).first;
    }
    Text(col, row, it->second);
}

}  // namespace kv
