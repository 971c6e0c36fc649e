// PRTAX.DAT files for the table command tests, built byte by byte from the
// layout tables of the two formats (offsets written out here, not taken from
// the code under test).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qlp::test {

// Current layout, three records: slot 1 the federal single table, slot 2
// empty, slot 3 a Utah-like table using every current-only field, with a
// negative base amount and a note. FICA rate 2 is 7.651, the header carries
// numbers 7, 8, 9 and the text "ACME".
std::vector<uint8_t> currentLayoutFile();

// Offsets in currentLayoutFile() that the diff tests change.
constexpr size_t kCurrentFicaRate1 = 53;
constexpr size_t kCurrentTableCount = 77;
constexpr size_t kCurrentSlot1Percent2 = 740 + 492 + 4;

// Legacy layout, two records: slot 1 the Arizona single table in legacy form
// (3-decimal percentages), slot 2 a one-bracket local table whose name holds
// the code page 437 letter 0x82 (e acute). The social security and medicare
// fields hold blanks, as files of earlier releases do.
std::vector<uint8_t> legacyLayoutFile();

// A current-layout record appended as slot n (the file grows to hold it).
void appendCurrentRecord(std::vector<uint8_t>& bytes, int n, const char* name);

}  // namespace qlp::test

namespace qlp::test {

// A table command run in-process: its status and what it wrote.
struct CommandRun {
    int status;
    std::string out;
    std::string err;
};
CommandRun runCommand(const std::vector<std::string>& arguments);

// data/builtin.dat as it stands.
std::string builtInDataText();

// A user's catalogue: data/builtin.dat with WI04's first bracket at 5 % in
// place of 4.9 % and the report's heading "  IF THE WAGES ARE:" in place of
// "  IF THE AMOUNT OF WAGES IS:".
std::string userCatalogueText();

// text with its line n (from 1) replaced by line.
std::string withLine(const std::string& text, int n, const std::string& line);
// The line (from 1) of text where needle first occurs after the first
// occurrence of after; 0 when there is none.
int lineOf(const std::string& text, const std::string& needle, const std::string& after = "");

}  // namespace qlp::test
