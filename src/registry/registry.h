// Every registry access of the program goes through this layer. Paths below
// HKEY_CURRENT_USER are placed below the settings key Software\Molvane; no key
// handle leaves the layer. A composed path that does not fit its buffer is
// refused: nothing is written, read or deleted.
#pragma once
#include <windows.h>

enum { KeyPathCapacity = 256, TreePathCapacity = 200, SubKeyNameCapacity = 200 };

// The program's own texts go through the narrow calls, in the ANSI code
// page. What it copies, compares or deletes of another program's values
// (ReadRegValue to DeleteRegValueIfWritten below, and the sub-keys of a
// tree it deletes) goes through the calls of the registry's own width: the
// wide ones on the NT family, whose registry holds UTF-16, so that no name
// or text loses a character the ANSI code page lacks; the narrow ones on
// the 95 family, whose registry is ANSI. Names the program passes are
// narrow either way.
//
// A value taken whole, with its type and its bytes as those calls give
// them: a name of up to 255 characters (the longest the 95 family allows)
// and up to 32 KiB of data (a text of the 95 family's largest value in
// UTF-16). A larger value is never cut short: the operations below report
// that it does not fit.
enum { ValueNameCapacity = 256, ValueDataCapacity = 32768 };
struct RegValueData {
    DWORD type;
    DWORD size;
    // One byte more than a value holds: a string without its terminator is
    // written back with a byte other than NUL behind it, as RegSetValueEx
    // (Wine's at least) otherwise stores a terminator too.
    BYTE data[ValueDataCapacity + 1];
};

// For as long as one lives, keys the layer opened stay open for its next
// calls: for a stretch of work on the registry that waits for nobody, no
// dialog or message in it.
struct KeepKeysOpen {
    KeepKeysOpen();
    ~KeepKeysOpen();
};

// False when the composed path would not fit capacity bytes.
bool SettingsKeyPath(HKEY root, const char* subPath, char* path, size_t capacity);

bool WriteRegString(HKEY root, const char* subPath, const char* valueName, const char* text);
// The default value of a key below HKEY_CLASSES_ROOT, as a text.
bool WriteClassDefault(const char* subPath, const char* text);
bool WriteRegDword(HKEY root, const char* subPath, const char* valueName, DWORD value);
bool WriteRegBinary(HKEY root, const char* subPath, const char* valueName, const void* data, DWORD size);
// A value of any type, through the narrow calls as the writes above.
bool WriteRegData(HKEY root, const char* subPath, const char* valueName, DWORD type, const void* data, DWORD size);
// Always leaves a NUL-terminated text in buffer (the default on failure).
bool ReadRegString(HKEY root, const char* subPath, const char* valueName, char* buffer, const char* defaultText,
                   DWORD bufferSize);
DWORD ReadRegDword(HKEY root, const char* subPath, const char* valueName, DWORD defaultValue);
LONG DeleteRegKey(HKEY root, const char* subPath);
// A key below HKEY_CLASSES_ROOT.
void DeleteClassKey(const char* subPath);
void DeleteRegKeyTree(HKEY root, const char* subPath);
void DeleteRegValue(HKEY root, const char* subPath, const char* valueName);
bool RegKeyExists(HKEY root, const char* subPath);

bool WriteSettingsString(const char* subPath, const char* valueName, const char* text);
bool WriteSettingsDword(const char* subPath, const char* valueName, DWORD value);
bool ReadSettingsString(const char* subPath, const char* valueName, char* buffer, const char* defaultText,
                        DWORD bufferSize);
DWORD ReadSettingsDword(const char* subPath, const char* valueName, DWORD defaultValue);

// The value as stored (a text in UTF-16 on the NT family): ERROR_SUCCESS;
// ERROR_FILE_NOT_FOUND when the key or the value is absent; ERROR_MORE_DATA
// when it does not fit.
LONG ReadRegValue(HKEY root, const char* subPath, const char* valueName, RegValueData& value);
bool WriteRegValue(HKEY root, const char* subPath, const char* valueName, const RegValueData& value);
// True when every value of the key fits a RegValueData and its name fits
// ValueNameCapacity; a missing key has no values and fits.
bool RegValuesFit(HKEY root, const char* subPath);
// Creates the key to (also when from has no values) and copies every value
// of from into it, names, types and bytes as stored. False, before anything
// is written, when from is missing or one of its values does not fit.
bool CopyRegValues(HKEY fromRoot, const char* from, HKEY toRoot, const char* to);
// Deletes every value of the key, the default value included; sub-keys stay.
void DeleteRegValues(HKEY root, const char* subPath);
// The value, as ReadRegValue gave it, holds exactly what the writes above
// store with this type and these bytes (a REG_SZ text with its terminator,
// as WriteRegString stores it).
bool ValueHoldsWritten(const RegValueData& stored, DWORD type, const void* data, DWORD size);
// Deletes the value only while it holds exactly what the program stored
// with this type and these bytes (a REG_SZ text with its terminator, as
// WriteRegString stores it); true when it was deleted.
bool DeleteRegValueIfWritten(HKEY root, const char* subPath, const char* valueName, DWORD type, const void* data,
                             DWORD size);
// Deletes the key only while it holds neither values nor sub-keys, so that
// nothing another program put there goes with it on any Windows family.
void DeleteRegKeyIfEmpty(HKEY root, const char* subPath);
// Deletes the key, or else its default value, when the key holds nothing
// else: value and key go in one step, so that no run dying between the two
// leaves an empty key behind (README.md: What a killed run leaves).
// Otherwise only the default value goes.
void DeleteRegKeyWithDefault(HKEY root, const char* subPath);
bool RegKeyHasSubKeys(HKEY root, const char* subPath);
// The name of the sub-key or of the value at index, narrow; false after the
// last and for a name that does not fit capacity.
bool RegSubKeyAt(HKEY root, const char* subPath, DWORD index, char* name, DWORD capacity);
bool RegValueNameAt(HKEY root, const char* subPath, DWORD index, char* name, DWORD capacity);
// Creates the key, or opens it, with the right to change it: false where
// the user may not.
bool RegKeyWritable(HKEY root, const char* subPath);

// Passes the last DeleteRegKeyTree ran (0 when the single deletion did it).
unsigned LastDeleteTreePasses();
