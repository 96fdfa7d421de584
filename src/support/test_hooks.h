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
#define TEST_RECORD(event, detail) TestRecord(event, detail)
#define TEST_RECORD_NUMBER(event, number) TestRecordNumber(event, number)
#define TEST_FAULT_POINT() TestFaultPoint()
#else
#define TEST_RECORD(event, detail) ((void)0)
#define TEST_RECORD_NUMBER(event, number) ((void)0)
#define TEST_FAULT_POINT() ((void)0)
#endif
