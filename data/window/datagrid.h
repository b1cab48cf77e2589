// Filling the data grid: a loaded set has up to 5001 x 71 cells, written at every load.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>

class QTableWidget;

namespace kv {

// Writes cells of a grid; numbers go through FormatExt with one width and number of decimals.
// Item responses repeat a few values, so each value's text is made once and shared by its cells.
class TDataGridWriter {
public:
    TDataGridWriter(QTableWidget* table, std::int32_t width, std::int32_t decimals);
    void Text(int col, int row, const std::string& text);
    void Text(int col, int row, const QString& text);
    void Number(int col, int row, long double value);

private:
    QTableWidget* table_;
    std::int32_t width_;
    std::int32_t decimals_;
    std::unordered_map<long double, QString> texts_;
};

}  // namespace kv
