// A small terminal emulator for the key timer: it follows the bytes the
// screen program sends to an xterm-256color terminal (UTF-8 text, cursor
// addressing, erasing, inserting and deleting, scrolling regions, repeats) on
// a grid of cells, so that the timer can see what the screen shows. Of the
// attributes it keeps one bit per cell: marked, a reverse or coloured (not
// black) background, which is how a menu shows its bar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ScreenEmulator {
public:
    ScreenEmulator(int rows, int columns);

    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    // One row (from 1) as UTF-8 text, trailing blanks kept.
    std::string row_text(int row) const;
    // The cells of a row from one column to another (from 1).
    std::string cells_text(int row, int first_column, int last_column) const;
    // Every row, each ended by a newline.
    std::string text() const;
    // Rows first to last (from 1), each ended by a newline.
    std::string rows_text(int first, int last) const;
    // The first row (from 1) holding the text, or 0.
    int find_row(std::string_view text) const;
    bool contains(std::string_view text) const { return find_row(text) != 0; }
    // Whether the cell under the first character of the text on that row is marked.
    bool text_marked(int row, std::string_view text) const;

private:
    struct Cell {
        char32_t character = U' ';
        bool marked = false;
    };
    enum class State { ground, escape, escape_intermediate, csi, osc, osc_escape };

    Cell& at(int row, int column) { return cells_[static_cast<size_t>(row * columns_ + column)]; }
    const Cell& at(int row, int column) const { return cells_[static_cast<size_t>(row * columns_ + column)]; }
    Cell blank() const { return Cell{U' ', marked()}; }
    bool marked() const { return reverse_ != (background_ > 0); }

    void byte(unsigned char value);
    void ground_byte(unsigned char value);
    void escape_final(char final);
    void csi_final(char final);
    void select_graphic_rendition(const std::vector<int>& parameters);

    void put(char32_t character);
    void line_feed();
    void reverse_index();
    void scroll_up(int top, int bottom, int count);
    void scroll_down(int top, int bottom, int count);
    void erase_cells(int row, int from, int to);
    void erase_display(int mode);
    void erase_line(int mode);
    void move_to(int row, int column);

    int rows_, columns_;
    std::vector<Cell> cells_;
    int row_ = 0, column_ = 0;
    bool wrap_pending_ = false;
    int top_ = 0, bottom_;  // the scrolling region, inclusive
    int saved_row_ = 0, saved_column_ = 0;
    bool reverse_ = false;
    int background_ = 0;  // 0 default or black, 1 any other colour
    char32_t last_character_ = U' ';

    State state_ = State::ground;
    std::string sequence_;  // parameters and intermediates of the sequence being read
    char32_t utf8_value_ = 0;
    int utf8_left_ = 0;
};
