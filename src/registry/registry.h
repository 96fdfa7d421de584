// Every registry access of the program goes through this layer. Paths below
// HKEY_CURRENT_USER are placed below the settings key Software\Molvane; no key
// handle leaves the layer. A composed path that does not fit its buffer is
// refused: nothing is written, read or deleted.
#pragma once
#include <windows.h>

enum { KeyPathCapacity = 256, TreePathCapacity = 200, SubKeyNameCapacity = 200, ChildPathCapacity = 512 };

// False when the composed path would not fit capacity bytes.
bool SettingsKeyPath(HKEY root, const char* subPath, char* path, size_t capacity);

bool WriteRegString(HKEY root, const char* subPath, const char* valueName, const char* text);
bool WriteRegDword(HKEY root, const char* subPath, const char* valueName, DWORD value);
bool WriteRegBinary(HKEY root, const char* subPath, const char* valueName, const void* data, DWORD size);
// Always leaves a NUL-terminated text in buffer (the default on failure).
bool ReadRegString(HKEY root, const char* subPath, const char* valueName, char* buffer, const char* defaultText,
                   DWORD bufferSize);
DWORD ReadRegDword(HKEY root, const char* subPath, const char* valueName, DWORD defaultValue);
LONG DeleteRegKey(HKEY root, const char* subPath);
void DeleteRegKeyTree(HKEY root, const char* subPath);
void DeleteRegValue(HKEY root, const char* subPath, const char* valueName);
bool RegKeyExists(HKEY root, const char* subPath);

bool WriteSettingsString(const char* subPath, const char* valueName, const char* text);
bool WriteSettingsDword(const char* subPath, const char* valueName, DWORD value);
bool ReadSettingsString(const char* subPath, const char* valueName, char* buffer, const char* defaultText,
                        DWORD bufferSize);
DWORD ReadSettingsDword(const char* subPath, const char* valueName, DWORD defaultValue);

// Passes the last DeleteRegKeyTree ran (0 when the single deletion did it).
unsigned LastDeleteTreePasses();
