// The 25 x 80 cell screen: a character byte (code page 437) and an attribute
// byte per cell, and the cursor. Rows and columns count from 1; cells are also
// numbered linearly, cell = (row - 1) * 80 + column, from 1 to 2000.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

#include "screen/attribute.h"

namespace orviks {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

struct Cell {
    uint8_t character = ' ';
    uint8_t attribute = kNormalAttribute;
    bool operator==(const Cell&) const = default;
};

class CellScreen {
public:
    CellScreen();

    // Puts count characters into the cells from first_cell on, all with one
    // attribute; no byte is a control character. Cells past 2000 are not written.
    void write_cells(int first_cell, const uint8_t* characters, int count, uint8_t attribute);
    // Sets the attribute of count cells from first_cell on, keeping their characters.
    void write_attributes(int first_cell, uint8_t attribute, int count);
    void set_cursor(int row, int column);
    // Writes one character at the cursor and moves the cursor one cell on (to
    // column 1 of the next row after column 80). Past the last cell nothing is written.
    void put_at_cursor(uint8_t character, uint8_t attribute);
    void clear();

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    // The cursor; past the last cell it reports the last cell.
    int cursor_row() const { return shown_cursor() / kScreenColumns + 1; }
    int cursor_column() const { return shown_cursor() % kScreenColumns + 1; }

    // The characters of columns first..last of a row, as bytes.
    std::string text(int row, int first_column = 1, int last_column = kScreenColumns) const;

    bool operator==(const CellScreen&) const = default;

private:
    int shown_cursor() const { return cursor_ < kScreenCells ? cursor_ : kScreenCells - 1; }
    static int index(int row, int column) {
        assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns);
        return (row - 1) * kScreenColumns + (column - 1);
    }
    std::array<Cell, kScreenCells> cells_;
    int cursor_ = 0;  // 0-based cell index; kScreenCells when past the end
};

}  // namespace orviks
