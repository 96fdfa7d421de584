// Observation and fault points for the probe build. The release build
// compiles every use to nothing.
#pragma once

#ifdef MOLVANE_TEST_HOOKS
// Appends "event detail\r\n" to the file named by MOLVANE_TEST_LOG, if set.
void TestRecord(const char* event, const char* detail);
void TestRecordNumber(const char* event, unsigned long number);
// Counts fault points; the process is killed at the one that
// MOLVANE_FAULT_AFTER names (1 = the first). With MOLVANE_FAULT_TRACE set,
// each point passed is recorded as "FaultPoint N".
void TestFaultPoint();
// Remembers the performance counter under the name of the step that has
// just ended; TestWriteStamps appends them as "Stamp <step> <microseconds>"
// to the file named by MOLVANE_STAMP_LOG at the end, so that writing them
// costs no step any time. Safe before
// static construction: the store is zero-initialised data.
void TestStamp(const char* step);
void TestWriteStamps();
// True when path is the folder that MOLVANE_DENIED_FOLDER names, or lies
// below it: a folder in which the probe makes no change, as a user without
// the right to change it would find it. Wine applies no folder security to
// file operations, and the tests run as root, whom no Unix permission stops.
bool TestChangeDenied(const char* path);
// Whether MOLVANE_HIDDEN_EXPORTS (names separated by commas) names the
// kernel32 function: the seam through which tests take away a call that
// only newer systems have.
bool TestHidesExport(const char* name);
#define TEST_RECORD(event, detail) TestRecord(event, detail)
#define TEST_RECORD_NUMBER(event, number) TestRecordNumber(event, number)
#define TEST_FAULT_POINT() TestFaultPoint()
#define TEST_STAMP(step) TestStamp(step)
#define TEST_WRITE_STAMPS() TestWriteStamps()
#define TEST_CHANGE_DENIED(path) TestChangeDenied(path)
#define TEST_HIDES_EXPORT(name) TestHidesExport(name)
#else
#define TEST_RECORD(event, detail) ((void)0)
#define TEST_RECORD_NUMBER(event, number) ((void)0)
#define TEST_FAULT_POINT() ((void)0)
#define TEST_STAMP(step) ((void)0)
#define TEST_WRITE_STAMPS() ((void)0)
#define TEST_CHANGE_DENIED(path) false
#define TEST_HIDES_EXPORT(name) false
#endif
