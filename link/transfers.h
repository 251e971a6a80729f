#pragma once
// Whole-configuration transfers between the configuration image and the unit, each
// recorded in transfer.log. They leave the link closed in every outcome.
#include <cstdint>

#include "link/link_result.h"
#include "platform/kit/kit.h"

namespace kova {

// Attempts per parameter before a transfer gives up.
constexpr int TRANSFER_ATTEMPTS = 3;

// Whether Read from Unit takes the reply to the row's query as a value at system_version.
// Where it does not (a row of a later firmware on an older unit), the query is still sent
// and any reply passes, the unit's refusal included.
bool reply_taken_as_value(std::int16_t row);

enum class TransferKind { Read, WriteAll, WriteChanges };

// How far the busy counter of a transfer of that kind counts when every row goes through at
// the first attempt, for the configuration and journal now in place: the total a progress
// display shows. Read and write after the unit has been identified (the rows depend on its
// version).
unsigned transfer_steps(TransferKind kind);

// Reads every parameter the unit's version has (in MODE_READ_UNIT). Ok: the image equals the
// unit, the change journal is deleted; otherwise why it failed or that it was cancelled
// (dialogs shown). The caller sets status_text from the result.
LinkResult read_from_unit();

// Sends every parameter (in MODE_WRITE_UNIT). Ok, or why it failed or that it was cancelled.
LinkResult write_all_settings();

// Replays the change journal, one command per entry (in MODE_WRITE_UNIT). Ok, or why it
// failed (a journal no unit of this version takes: BadJournal) or that it was cancelled.
LinkResult write_changes_only();

// The "WRITE SETTINGS TO UNIT" dialog: ALL Settings, CHANGES Only or CANCEL. key_hook is
// the program's standard key handler (may be null).
void write_dialog(KeyHook key_hook);

} // namespace kova
