// Pieces shared by the simulation page's handlers.
#pragma once

#include <QDateTime>
#include <string>

class QComboBox;
class QTableWidget;

namespace kv {

// The text of a grid cell; a cell outside the grid reads as empty text, so that a parameter that
// was never defined gives its read-error message.
std::string SimCell(const QTableWidget* grid, int col, int row);
// Writes a cell, growing nothing: a cell outside the grid is left out.
void SetSimCell(QTableWidget* grid, int col, int row, const std::string& text);

// The text a list box shows (picked or typed).
std::string BoxText(const QComboBox* box);

// "Simulation " + the moment as the locale's short date and long time.
std::string SimulationStamp(const QDateTime& moment);

}  // namespace kv
