// The text --help gives for the table commands.
#include <string>

#include "commands/table_commands.h"
#include "commands/withhold_command.h"

namespace qlp {

std::string tableCommandsHelp() {
    return "\n"
           "Table commands (no screen; the result goes to standard output):\n"
           "  --show FILE         print a PRTAX.DAT of either layout as text\n"
           "  --export FILE [--format json|csv] [--output OUT]\n"
           "                      its tables as JSON (the default) or CSV\n"
           "  --export-builtin [--format json|csv|catalogue] [--output OUT]\n"
           "                      the built-in tables, in the order they are stored;\n"
           "                      catalogue: the whole catalogue in the catalogue file\n"
           "                      format, a start for --catalogue FILE\n"
           "  --print-tables [--range FROM:TO] [--company-version V26|V25] [--output OUT]\n"
           "                      the tax table report, as PRINT TAX TABLES writes it to\n"
           "                      a file with printer 1's settings of ./COMMON.DAT\n"
           "  --range FROM:TO     the tables whose codes lie from FROM to TO (AL:AM);\n"
           "                      without it every state and local table\n"
           "  --company-version V26|V25\n"
           "                      the catalogue list and percentages of a company of\n"
           "                      that layout (V26 unless given)\n"
           "  --output OUT        write the result to the file OUT instead; it is\n"
           "                      replaced whole, never left half written\n"
           "  --diff FILE1 FILE2  compare two PRTAX.DAT files, or two catalogue files, and\n"
           "                      print what differs\n"
           "  --diff-years FROM TO  what changed from the tax update of one year to\n"
           "                      another's (1992: the built-in tables)\n"
           "  --catalogue FILE    with any command or the session: the tables, lists and\n"
           "                      report layout of FILE instead of the built-in ones\n"
           "                      (the format of data/builtin.dat, described in\n"
           "                      FORMAT.md beside the README: /usr/share/doc/qlptax)\n"
           "\n"
           "  --check FILE        check a PRTAX.DAT or a catalogue file: brackets, amounts\n"
           "                      withheld, ranges, codes, slots, the FICA block; each\n"
           "                      finding an error or a warning, then the counts\n"
           "                      (0 clean or warnings only, 1 errors, 2 unusable file)\n"
           "  --import EXPORT --into PRTAX.DAT [--company-version V26|V25]\n"
           "                      an --export (JSON, or CSV into an existing file) back\n"
           "                      into a company file; nothing is written when the\n"
           "                      export is wrong or --check finds an error in the\n"
           "                      result (warnings are shown), e.g.\n"
           "                      qlptax --import tables.json --into CO1/PRTAX.DAT\n"
           "  --outdated FILE     which tables of FILE differ from the catalogue's, and\n"
           "                      how (0 none, 1 some)\n" +
           std::string(withholdHelpText()) +
           "\n"
           "Exit status: 0 done, 1 a file could not be read or written, 2 bad usage.\n"
           "--diff: 0 the files hold the same tables, 1 they differ, 2 a file could\n"
           "not be read. A last line says when the files also differ in bytes that no\n"
           "field holds (the reserved bytes, a longer file's tail).\n"
           "\n"
           "An option that takes a value takes it as --option VALUE or --option=VALUE.\n";
}

}  // namespace qlp
