// Saving the update session to the company's PRTAX.DAT.
#pragma once

#include "session/session_state.h"

namespace qlp {

struct Ui;

enum class SaveResult {
    Saved,    // written; the session ends
    Refused,  // the blank-table rule refused; nothing written
    Failed,   // the write failed; the file is as it was, the session goes on
};

SaveResult saveSession(Ui& p, UpdateSession& session);

}  // namespace qlp
