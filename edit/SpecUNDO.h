// The undo record store: every state of an edited spectrum kept in text files in
// "UndoRecords\" beside the program. Portable half; the Win32 half (SpecUNDOWin.h) gives
// the main window's handle, tells which earlier copies still run and refreshes the plot.
//
// Files (CR LF lines, free-form numbers):
//   <handle>.und            index: "<key> <handle>.<n>.und" per registered spectrum
//   <handle>.<n>.und        record: per state "##k##", N, "x1 xN", N lines "x y", "####"
//   <handle>.<n>.und.num    counter: current and last state, 12 characters each
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "spectra/SpecDataRollback.h"

enum : int { UNDO_PREPARE = 1, UNDO_REGISTER = 2, UNDO_RECORD = 3, UNDO_BACK = 4, UNDO_FORWARD = 5,
             UNDO_ASK = 10, UNDO_DELETE_RECORDS = 69 };

// Runs one action of the store on the primary spectrum. Every spectrum loaded has its own
// record, found by its SERIAL, even when another one came from the same file; a file
// loaded anew starts a new record. handle is read by action 1 only
// (the main window's handle as a signed 32-bit number); undo_answer and redo_answer are
// written by action 10 only (1 possible, 0 not). Returns true when action 4 or 5 loaded a
// state into the primary spectrum, which the caller then refreshes.
bool UNDO_STORE_ACTION(int action, long long handle, int& undo_answer, int& redo_answer);

// Called with the message when an edit's state could not be recorded: the edit stands,
// but it cannot be undone. The Win32 half shows it; until a later edit is recorded, Undo
// and Redo are not offered for that spectrum, since its data are ahead of its record
// (going back would skip the edit, and nothing could bring it back).
inline void (*ON_UNDO_NOT_RECORDED)(const std::string& text) = nullptr;
inline constexpr const char* TTL_UNDO_NOT_RECORDED = "Undo";
std::string UNDO_NOT_RECORDED_TEXT(const std::string& folder);

// Puts the undo record of a slot's spectrum back as it was when a command that edits the
// spectrum is left by an exception: its states, its counter, and whether its data are
// ahead of it. An edit records its state and then refreshes the view (an undo step moves
// the counter and then refreshes): when the refresh fails and the spectrum is put back, a
// counter left where the edit took it would make Undo and Redo one step off. A slot without
// a record keeps none: one begun while the command ran goes with it.
class UndoRecordRollback {
  public:
    explicit UndoRecordRollback(int slot);
    ~UndoRecordRollback();
    UndoRecordRollback(const UndoRecordRollback&) = delete;
    UndoRecordRollback& operator=(const UndoRecordRollback&) = delete;

  private:
    int exceptions_;
    unsigned serial_ = 0;
    std::string record_;                  // the record file; empty: nothing kept
    unsigned long long size_ = 0;         // its length, when states are only appended
    std::optional<std::string> bytes_;    // its bytes, when an edit would rewrite it
    std::optional<std::string> counter_;  // the counter file's bytes
    bool ahead_ = false;
    bool unregistered_ = false;           // the slot had no record when the command began
};

// Keeps the records of spectra that leave the collection while a command that replaces
// the collection runs: when the command fails, its rollback brings those spectra back, and
// their undo history must still be there. At its end the records of every spectrum that
// is no longer loaded go. Declared before the collection's rollback, it ends after it.
class UndoRecordsKept {
  public:
    UndoRecordsKept();
    ~UndoRecordsKept();
    UndoRecordsKept(const UndoRecordsKept&) = delete;
    UndoRecordsKept& operator=(const UndoRecordsKept&) = delete;
};

// What a command that edits a slot's spectrum puts back when it is left by an exception:
// the spectrum (SpectrumSlotRollback) and its undo record.
class EditRollback {
  public:
    explicit EditRollback(int slot) : spectrum_(slot), record_(slot) {}

  private:
    SpectrumSlotRollback spectrum_;
    UndoRecordRollback record_;
};

// Tells whether the copy of the program whose main window has this handle still runs;
// the exit sweep spares its files. Without a test every numbered file is swept.
void SET_UNDO_RUNNING_COPY_TEST(std::function<bool(long long handle)> test);

// Folder and index name fixed by action 1 (empty before).
const std::string& UNDO_FOLDER();
const std::string& UNDO_INDEX_NAME();

// Key of slot s in the index: its path up to a NUL, else without trailing blanks.
std::string UNDO_KEY(int s);

// Folder listing shared with the Raman library: mode 1 starts a listing of folder and
// delivers its first entry, mode 2 the next one. success is nonzero when an entry came,
// 0 when the listing ran out or the folder cannot be listed. Entries come sorted by name.
void GET_FILE_NAMES(int mode, const std::string& folder, std::string& filename, int& success);
