/* The reference for start-up figures: a minimal ncursesw program with the
 * terminal set up as qlptax sets it up (raw mode, keypad, 255 colour pairs)
 * that draws one full framed 80 x 25 screen in colours, waits for a key and
 * ends. Built as C, and as C++ to carry the C++ runtime. */
#define _XOPEN_SOURCE_EXTENDED 1
#define NCURSES_WIDECHAR 1
#include <locale.h>
#include <ncursesw/curses.h>
#include <string.h>
#include <wchar.h>

static void put(int row, int col, wchar_t ch, short pair) {
    wchar_t text[2] = {ch, 0};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, pair, NULL);
    mvwadd_wch(stdscr, row, col, &cell);
}

static void text(int row, int col, const char* s, short pair) {
    for (; *s != 0; ++s, ++col) put(row, col, (wchar_t)(unsigned char)*s, pair);
}

int main(void) {
    setlocale(LC_CTYPE, "");
    if (newterm(NULL, stdout, stdin) == NULL) return 1;
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    start_color();
    for (short pair = 1; pair < 256 && pair < COLOR_PAIRS; ++pair) init_pair(pair, pair % 16, (short)(pair / 16));
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            wchar_t ch = L' ';
            if (row == 2 || row == 21) ch = col == 0 ? (row == 2 ? 0x2554 : 0x255A) : col == 79 ? (row == 2 ? 0x2557 : 0x255D) : 0x2550;
            else if (row > 2 && row < 21 && (col == 0 || col == 79)) ch = 0x2551;
            put(row, col, ch, (short)(row < 2 ? 0x70 : row > 21 ? 0x30 : 0x1F));
        }
    }
    text(0, 2, "Quillbook Plus Payroll", 0x70);
    text(1, 30, "PAYROLL TAX TABLES", 0x70);
    text(10, 30, "CHOOSE A COMPANY", 0x1E);
    text(12, 30, "Harbor Lane Bakery", 0x1F);
    text(13, 30, "Pine Ridge Tool Supply", 0x1F);
    text(23, 1, "F1 Help  ESC Cancel", 0x30);
    wmove(stdscr, 12, 30);
    wnoutrefresh(stdscr);
    doupdate();
    wint_t key;
    wget_wch(stdscr, &key);
    endwin();
    return 0;
}
