// Company selection and opening of the company's tax table file.
#pragma once

namespace qlp {

struct Program;

// 1 when a session can run; -1 or the reader's negative status otherwise.
int openCompany(Program& p);
void runUpdateSession(Program& p);

}  // namespace qlp
