#pragma once
// CStandardOutput: the standard output stream (stdio's stdout) of a console program whose output
// is its answer, watched so that an answer that did not reach its reader never passes for one.
// Check tells whether everything printed so far was written; Finish flushes and closes the
// stream, which is where a full disk or a device such as /dev/full is often seen first.
//
// An answer cut short in a plain file the shell opened for it (> FILE) is cut back to where this
// program began writing, so that no part of it is left to be taken for the whole; the file's
// earlier bytes stay. A file opened for appending (>> FILE) is left as it is, since other
// programs may have added to it meanwhile. Devices and pipes are written as they come.
//
// One object per process, on the thread that prints, made before the first print. The stream
// drops what it could not write and keeps no reason: a print made outside the object's checks
// flushes with FlushStandardOutput, so that the reason of a failure is kept for Reason.

#include <string>

namespace Ostrel {

class CStandardOutput
{
public:
    // Notes where the answer begins when the stream is a plain file. On a stream closed when the
    // program started every print fails ("Bad file descriptor"); its descriptor is taken, so that
    // no file the program opens later takes it and the prints.
    CStandardOutput();
    CStandardOutput(const CStandardOutput&) = delete;
    CStandardOutput& operator=(const CStandardOutput&) = delete;

    // Flushes what was printed; false when any print or this flush failed. The first failure's
    // reason is kept for Reason.
    bool Check();
    // Flushes and closes the stream; false when anything printed was not written. On failure the
    // answer is cut back as above. Nothing may be printed to the stream afterwards.
    bool Finish();
    // The system's reason for the stream's first failure ("No space left on device"); empty
    // before one.
    const std::string& Reason() const;

private:
    // Where the answer begins in the file, or -1 when it is not to be cut back.
    long long m_Start = -1;
};

// Flushes stdout; false when this or an earlier write to it failed, keeping the first failure's
// reason for CStandardOutput.
bool FlushStandardOutput();

// The reason of the stream's first failure, as CStandardOutput::Reason; empty before one.
const std::string& StandardOutputFailure();
// Takes a failure of a print made to the same stream by another process (a child that prints
// for this one) as this process's own, with its reason, unless an earlier one is kept.
void NoteStandardOutputFailure(const std::string& reason);

} // namespace Ostrel
