// The in-memory cell screen that every screen routine writes into.
#include "screen/cell_screen.h"

#include <algorithm>

namespace orviks {

// Keeps the screen as one row-major array, written either as runs from a 1-based cell number,
// which leave the cursor alone, or character by character at the cursor, which moves it on.
CellScreen::CellScreen() { clear(); }

void CellScreen::clear() {
    cells_.fill(Cell{});
    cursor_ = 0;
}

void CellScreen::write_cells(int first_cell, const uint8_t* characters, int count,
                             uint8_t attribute) {
    if (first_cell < 1 || first_cell > kScreenCells || count <= 0) return;
    // A run starting at cell 1999 with count 5 is cut to 2000 - 1999 + 1 = 2 cells; a start
    // outside 1 to 2000 has already dropped the whole run.
    count = std::min(count, kScreenCells - first_cell + 1);
    for (int i = 0; i < count; ++i) cells_[first_cell - 1 + i] = Cell{characters[i], attribute};
}

void CellScreen::write_attributes(int first_cell, uint8_t attribute, int count) {
    if (first_cell < 1 || first_cell > kScreenCells || count <= 0) return;
    count = std::min(count, kScreenCells - first_cell + 1);
    for (int i = 0; i < count; ++i) cells_[first_cell - 1 + i].attribute = attribute;
}

void CellScreen::set_cursor(int row, int column) {
    // Clamped first because index() asserts its ranges; row 30, column 0 becomes row 25, column 1,
    // index 1920.
    row = std::clamp(row, 1, kScreenRows);
    column = std::clamp(column, 1, kScreenColumns);
    cursor_ = index(row, column);
}

void CellScreen::put_at_cursor(uint8_t character, uint8_t attribute) {
    if (cursor_ >= kScreenCells) return;
    cells_[cursor_] = Cell{character, attribute};
    ++cursor_;  // may pass the last cell; then further characters are not written
}

std::string CellScreen::text(int row, int first_column, int last_column) const {
    std::string result;
    for (int column = first_column; column <= last_column; ++column)
        result.push_back(static_cast<char>(at(row, column).character));
    return result;
}

}  // namespace orviks
