// The process-wide record of errors. Its one consequential use is the fatal
// out-of-memory path, which ends the process.
#pragma once

class ErrorTally {
public:
    constexpr ErrorTally() : code(0), count(0) {}
    void RecordError(int errorCode);
    // Records the code and ends the process abnormally at once: nothing is
    // shown and no further step of the program runs.
    [[noreturn]] void RaiseFatal(int errorCode);
    [[noreturn]] void ReportNoMemory() { RaiseFatal(8); }

    // Failures of file operations are only noted; nothing is retried.
    // Asked by File::Read, so that retrying stays the tally's decision.
    bool ShouldRetryRead(const char*) const { return false; }
    void NoteReadFailure(const char*) {}
    void NoteSeekFailure(const char*) {}
    void NoteCloseFailure(const char*) {}

    // Read by the tests: they show the precedence RecordError keeps.
    int Code() const { return code; }
    int Count() const { return count; }

private:
    int code;
    int count;
};

// The one instance; the program defines it with its other process-wide
// objects so that it exists before the localization objects.
ErrorTally& TheErrorTally();

#ifdef MOLVANE_TEST_HOOKS
// Probe build: MOLVANE_REFUSE_GROWTH set makes every growth of an Array fail.
bool TestGrowthRefused();
#endif
