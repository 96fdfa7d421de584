#include "registry/registry.h"

#include <string.h>

#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"

bool SettingsKeyPath(HKEY root, const char* subPath, char* path, size_t capacity)
{
    bool user = root == HKEY_CURRENT_USER;
    // A leading backslash names a path below the root itself.
    if (!user || subPath[0] == '\\')
        return CopyText(path, capacity, user ? subPath + 1 : subPath);
    bool ok = subPath[0] ? JoinPath(path, capacity, SettingsKeyName, subPath) : CopyText(path, capacity, SettingsKeyName);
    if (!ok && capacity)
        path[0] = '\0';
    return ok;
}

// A name in the width of the calls that take it.
union RegName {
    char narrow[ValueNameCapacity];
    WCHAR wide[ValueNameCapacity];
};

// The narrow or the wide form of a call. Both take the same arguments but
// for the character type of their names, which the layer passes as the
// address of a RegName (or of a narrow text, for the narrow calls).
#define REG_CALL(call, wide) ((wide) ? (decltype(&call##A))(void (*)())call##W : call##A)

// The text as a name for the calls of that width: the text itself for the
// narrow calls, its UTF-16 form in buffer for the wide ones; NULL when it
// does not fit.
static const char* CallName(const char* text, RegName& buffer, bool wide)
{
    if (!wide)
        return text;
    return MultiByteToWideChar(CP_ACP, 0, text, -1, buffer.wide, ValueNameCapacity) ? buffer.narrow : NULL;
}

// While the program works on the registry without waiting for anyone
// (KeepKeysOpen), keys stay open between the layer's calls: a setup reads
// and writes several values of one key in a row, and a record's entry is
// three values of one key, where opening the key for each would cost more
// than the value. The last keys opened are kept, each with the access it
// was opened for; no call of the layer holds more than two at once. Every
// deletion of a key closes them all first, since a handle of a deleted key
// reads and writes nothing, and so do the start and the end of a stretch: a
// key another program deleted meanwhile, while a dialog waited, is opened
// anew. Outside a stretch a kept key is only closed, never used again.
enum { KeptKeyCount = 4 };
struct KeptKey {
    HKEY root, key;
    REGSAM access;
    char path[KeyPathCapacity];
};
static KeptKey g_kept[KeptKeyCount];
static unsigned g_nextKept;
static bool g_keeping;

static void CloseKeptKeys()
{
    for (KeptKey& kept : g_kept)
        if (kept.key) {
            RegCloseKey(kept.key);
            kept.key = NULL;
        }
}

KeepKeysOpen::KeepKeysOpen()
{
    CloseKeptKeys();
    g_keeping = true;
}

KeepKeysOpen::~KeepKeysOpen()
{
    g_keeping = false;
    CloseKeptKeys();
}

// Every key the layer reads or writes values of is opened here; a write
// creates the key it writes into.
static HKEY KeyFor(HKEY root, const char* subPath, REGSAM access, bool create = false)
{
    char path[KeyPathCapacity];
    if (!SettingsKeyPath(root, subPath, path, sizeof path))
        return NULL;
    for (KeptKey& kept : g_kept)
        if (g_keeping && kept.key && kept.root == root && kept.access == access && strcmp(kept.path, path) == 0)
            return kept.key;
    HKEY key;
    if ((create ? RegCreateKeyExA(root, path, 0, NULL, REG_OPTION_NON_VOLATILE, access, NULL, &key, NULL)
                : RegOpenKeyExA(root, path, 0, access, &key)) != ERROR_SUCCESS)
        return NULL;
    KeptKey& kept = g_kept[g_nextKept++ % KeptKeyCount];
    if (kept.key)
        RegCloseKey(kept.key);
    kept.root = root;
    kept.key = key;
    kept.access = access;
    CopyText(kept.path, sizeof kept.path, path);
    return key;
}

static HKEY CreateKeyForWrite(HKEY root, const char* subPath) { return KeyFor(root, subPath, KEY_WRITE, true); }

static HKEY OpenKey(HKEY root, const char* subPath, REGSAM access) { return KeyFor(root, subPath, access); }

// Every key the layer deletes is deleted here; name is relative to parent.
static LONG DeleteKey(HKEY parent, const char* name, bool wide)
{
    TEST_FAULT_POINT();
    CloseKeptKeys();
    return REG_CALL(RegDeleteKey, wide)(parent, name);
}

static bool WriteValue(HKEY root, const char* subPath, const char* valueName, DWORD type, const void* data,
                       DWORD size, bool wide = false)
{
    // The probe's kill points fall between whole writes: a write creates its
    // key and sets its value.
    TEST_FAULT_POINT();
    RegName buffer;
    const char* name = CallName(valueName, buffer, wide);
    HKEY key = name ? CreateKeyForWrite(root, subPath) : NULL;
    if (!key)
        return false;
    REG_CALL(RegSetValueEx, wide)(key, name, 0, type, (const BYTE*)data, size);
    return true;
}

bool WriteRegString(HKEY root, const char* subPath, const char* valueName, const char* text)
{
    return WriteValue(root, subPath, valueName, REG_SZ, text, (DWORD)TextLength(text) + 1);
}

// The class helpers and the enumeration below stay out of line: inlined at
// each of their many calls they would cost more than the calls.
__attribute__((noinline)) bool WriteClassDefault(const char* subPath, const char* text)
{
    return WriteRegString(HKEY_CLASSES_ROOT, subPath, "", text);
}

bool WriteRegDword(HKEY root, const char* subPath, const char* valueName, DWORD value)
{
    return WriteValue(root, subPath, valueName, REG_DWORD, &value, sizeof value);
}

bool WriteRegBinary(HKEY root, const char* subPath, const char* valueName, const void* data, DWORD size)
{
    return WriteValue(root, subPath, valueName, REG_BINARY, data, size);
}

bool WriteRegData(HKEY root, const char* subPath, const char* valueName, DWORD type, const void* data, DWORD size)
{
    return WriteValue(root, subPath, valueName, type, data, size);
}

// The value as stored, through the calls of that width: ERROR_SUCCESS;
// ERROR_FILE_NOT_FOUND when the key or the value is absent; ERROR_MORE_DATA
// when it does not fit.
static LONG ReadValue(HKEY root, const char* subPath, const char* valueName, RegValueData& value, bool wide)
{
    RegName buffer;
    const char* name = CallName(valueName, buffer, wide);
    // A read asks for the right to query values and no more: a key whose
    // owner lets others read its values but not list its sub-keys is read
    // all the same, where asking for the listing too would fail the open
    // and give the default for a value that is there.
    HKEY key = name ? OpenKey(root, subPath, KEY_QUERY_VALUE) : NULL;
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    value.size = ValueDataCapacity;
    LONG status = REG_CALL(RegQueryValueEx, wide)(key, name, NULL, &value.type, value.data, &value.size);
    if (status == ERROR_SUCCESS)
        value.data[value.size] = 0xFF;
    else if (status != ERROR_MORE_DATA)
        status = ERROR_FILE_NOT_FOUND;
    return status;
}

bool ReadRegString(HKEY root, const char* subPath, const char* valueName, char* buffer, const char* defaultText,
                   DWORD bufferSize)
{
    if (bufferSize == 0)
        return false;
    RegValueData value;
    bool ok = false;
    if (ReadValue(root, subPath, valueName, value, false) == ERROR_SUCCESS) {
        // A stored value without its terminator, or one that fills the
        // buffer exactly, still has to come back as a terminated text.
        DWORD size = value.size;
        if (size > 0 && value.data[size - 1] == '\0')
            --size;
        if (size < bufferSize) {
            for (DWORD i = 0; i < size; ++i)
                buffer[i] = (char)value.data[i];
            buffer[size] = '\0';
            ok = true;
        }
    }
    if (!ok && !CopyText(buffer, bufferSize, defaultText))
        buffer[0] = '\0';
    return ok;
}

DWORD ReadRegDword(HKEY root, const char* subPath, const char* valueName, DWORD defaultValue)
{
    RegValueData value;
    if (ReadValue(root, subPath, valueName, value, false) != ERROR_SUCCESS || value.size != 4)
        return defaultValue;
    const BYTE* bytes = value.data;
    return (DWORD)bytes[0] | ((DWORD)bytes[1] << 8) | ((DWORD)bytes[2] << 16) | ((DWORD)bytes[3] << 24);
}

LONG DeleteRegKey(HKEY root, const char* subPath)
{
    char path[KeyPathCapacity];
    if (!SettingsKeyPath(root, subPath, path, sizeof path))
        return ERROR_BUFFER_OVERFLOW;
    return DeleteKey(root, path, false);
}

__attribute__((noinline)) void DeleteClassKey(const char* subPath) { DeleteRegKey(HKEY_CLASSES_ROOT, subPath); }

LONG ReadRegValue(HKEY root, const char* subPath, const char* valueName, RegValueData& value)
{
    return ReadValue(root, subPath, valueName, value, NtFamily());
}

bool WriteRegValue(HKEY root, const char* subPath, const char* valueName, const RegValueData& value)
{
    return WriteValue(root, subPath, valueName, value.type, value.data, value.size, NtFamily());
}

// Reads the name of the value at index of an open key, and the value whole
// unless value is NULL; ERROR_NO_MORE_ITEMS after the last, ERROR_MORE_DATA
// when its name or its data does not fit.
__attribute__((noinline)) static LONG EnumValue(HKEY key, DWORD index, RegName& name, RegValueData* value, bool wide)
{
    DWORD nameLength = ValueNameCapacity;
    DWORD* type = NULL;
    BYTE* data = NULL;
    DWORD* size = NULL;
    if (value) {
        value->size = ValueDataCapacity;
        type = &value->type;
        data = value->data;
        size = &value->size;
    }
    LONG status = REG_CALL(RegEnumValue, wide)(key, index, name.narrow, &nameLength, NULL, type, data, size);
    if (status == ERROR_SUCCESS && value)
        value->data[value->size] = 0xFF;
    return status;
}

static bool ValuesFit(HKEY key, bool wide)
{
    RegName name;
    RegValueData value;
    for (DWORD index = 0;; ++index) {
        LONG status = EnumValue(key, index, name, &value, wide);
        if (status == ERROR_NO_MORE_ITEMS)
            return true;
        if (status != ERROR_SUCCESS)
            return false;
    }
}

bool RegValuesFit(HKEY root, const char* subPath)
{
    HKEY key = OpenKey(root, subPath, KEY_QUERY_VALUE);
    return !key || ValuesFit(key, NtFamily());
}

bool CopyRegValues(HKEY fromRoot, const char* from, HKEY toRoot, const char* to)
{
    HKEY source = OpenKey(fromRoot, from, KEY_QUERY_VALUE);
    if (!source)
        return false;
    bool wide = NtFamily();
    bool ok = ValuesFit(source, wide);
    HKEY target = ok ? CreateKeyForWrite(toRoot, to) : NULL;
    ok = target != NULL;
    RegName name;
    RegValueData value;
    for (DWORD index = 0; ok; ++index) {
        LONG status = EnumValue(source, index, name, &value, wide);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        TEST_FAULT_POINT();
        ok = status == ERROR_SUCCESS &&
             REG_CALL(RegSetValueEx, wide)(target, name.narrow, 0, value.type, value.data, value.size) ==
                 ERROR_SUCCESS;
    }
    return ok;
}

void DeleteRegValues(HKEY root, const char* subPath)
{
    HKEY key = OpenKey(root, subPath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (!key)
        return;
    bool wide = NtFamily();
    // Deleting a value moves the later ones down to its index; the index
    // goes on only past values that stay.
    for (DWORD index = 0;;) {
        RegName name;
        LONG status = EnumValue(key, index, name, NULL, wide);
        if (status == ERROR_NO_MORE_ITEMS || (status != ERROR_SUCCESS && status != ERROR_MORE_DATA))
            break;
        TEST_FAULT_POINT();
        if (status != ERROR_SUCCESS || REG_CALL(RegDeleteValue, wide)(key, name.narrow) != ERROR_SUCCESS)
            ++index;
    }
}

bool ValueHoldsWritten(const RegValueData& stored, DWORD type, const void* data, DWORD size)
{
    // A text is stored as the narrow calls convert it; the wide calls read
    // it back as that conversion.
    WCHAR text[PathCapacity];
    if (type == REG_SZ && NtFamily()) {
        size = (DWORD)MultiByteToWideChar(CP_ACP, 0, (const char*)data, (int)size, text, PathCapacity) * 2;
        if (!size)
            return false;
        data = text;
    }
    return stored.type == type && stored.size == size && memcmp(stored.data, data, size) == 0;
}

bool DeleteRegValueIfWritten(HKEY root, const char* subPath, const char* valueName, DWORD type, const void* data,
                             DWORD size)
{
    RegValueData stored;
    if (ReadRegValue(root, subPath, valueName, stored) != ERROR_SUCCESS || !ValueHoldsWritten(stored, type, data, size))
        return false;
    DeleteRegValue(root, subPath, valueName);
    return true;
}

// Sub-keys and values of a key; false when it cannot be opened.
static bool CountContents(HKEY root, const char* subPath, DWORD& subKeys, DWORD& values)
{
    HKEY key = OpenKey(root, subPath, KEY_QUERY_VALUE);
    return key && RegQueryInfoKeyA(key, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL) ==
                      ERROR_SUCCESS;
}

bool RegKeyHasSubKeys(HKEY root, const char* subPath)
{
    DWORD subKeys = 0, values = 0;
    return CountContents(root, subPath, subKeys, values) && subKeys != 0;
}

// The name at index of a key's sub-keys or of its values: both calls take
// the same arguments but for their last three, which are not asked for.
static bool NameAt(HKEY root, const char* subPath, DWORD index, char* name, DWORD capacity, bool subKey)
{
    HKEY key = OpenKey(root, subPath, subKey ? KEY_ENUMERATE_SUB_KEYS : KEY_QUERY_VALUE);
    return key && (subKey ? RegEnumKeyExA(key, index, name, &capacity, NULL, NULL, NULL, NULL)
                          : RegEnumValueA(key, index, name, &capacity, NULL, NULL, NULL, NULL)) == ERROR_SUCCESS;
}

bool RegSubKeyAt(HKEY root, const char* subPath, DWORD index, char* name, DWORD capacity)
{
    return NameAt(root, subPath, index, name, capacity, true);
}

bool RegValueNameAt(HKEY root, const char* subPath, DWORD index, char* name, DWORD capacity)
{
    return NameAt(root, subPath, index, name, capacity, false);
}

bool RegKeyWritable(HKEY root, const char* subPath)
{
    return CreateKeyForWrite(root, subPath) != NULL;
}

void DeleteRegKeyIfEmpty(HKEY root, const char* subPath)
{
    DWORD subKeys = 0, values = 0;
    if (CountContents(root, subPath, subKeys, values) && subKeys == 0 && values == 0)
        DeleteRegKey(root, subPath);
}

void DeleteRegKeyWithDefault(HKEY root, const char* subPath)
{
    DWORD subKeys = 0, values = 0;
    RegValueData value;
    if (CountContents(root, subPath, subKeys, values) && subKeys == 0 &&
        (values == 0 || (values == 1 && ReadRegValue(root, subPath, "", value) != ERROR_FILE_NOT_FOUND)) &&
        DeleteRegKey(root, subPath) == ERROR_SUCCESS)
        return;
    DeleteRegValue(root, subPath, "");
}

static unsigned g_deletedInPass;
static unsigned g_lastPasses;

// One pass over the key name below parent and everything below it; true
// when the key itself was deleted. Sub-keys are opened below their parent's
// handle, by their names as the calls of that width give them, so that no
// name the ANSI code page lacks and no path too long for one call keeps a
// key. A deleted sub-key moves its later siblings down to its index, so the
// index goes on only past sub-keys that stay: one pass deletes whatever can
// be deleted, and the next pass, deleting nothing, ends the work, however
// wide the tree.
static bool DeletePass(HKEY parent, const char* name, bool wide)
{
    HKEY key;
    if (REG_CALL(RegOpenKeyEx, wide)(parent, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0;;) {
        RegName child;
        DWORD length = SubKeyNameCapacity;
        LONG status = REG_CALL(RegEnumKeyEx, wide)(key, index, child.narrow, &length, NULL, NULL, NULL, NULL);
        if (status == ERROR_MORE_DATA) {
            // A name too long for the buffer: that sub-key, and so this
            // key, stay; its siblings are still taken.
            ++index;
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        if (!DeletePass(key, child.narrow, wide))
            ++index;
    }
    RegCloseKey(key);
    if (DeleteKey(parent, name, wide) != ERROR_SUCCESS)
        return false;
    ++g_deletedInPass;
    return true;
}

void DeleteRegKeyTree(HKEY root, const char* subPath)
{
    char path[TreePathCapacity];
    g_lastPasses = 0;
    if (!SettingsKeyPath(root, subPath, path, sizeof path))
        return;
    // An empty path names the root, which is never deleted.
    if (path[0] && !NtFamily() && DeleteKey(root, path, false) == ERROR_SUCCESS)
        return;
    bool wide = NtFamily();
    RegName buffer;
    const char* name = path[0] ? CallName(path, buffer, wide) : NULL;
    do {
        g_deletedInPass = 0;
        if (name)
            DeletePass(root, name, wide);
        ++g_lastPasses;
    } while (g_deletedInPass != 0);
}

unsigned LastDeleteTreePasses() { return g_lastPasses; }

void DeleteRegValue(HKEY root, const char* subPath, const char* valueName)
{
    HKEY key = OpenKey(root, subPath, KEY_WRITE);
    if (!key)
        return;
    TEST_FAULT_POINT();
    RegDeleteValueA(key, valueName);
}

bool RegKeyExists(HKEY root, const char* subPath) { return OpenKey(root, subPath, KEY_QUERY_VALUE) != NULL; }

bool WriteSettingsString(const char* subPath, const char* valueName, const char* text)
{
    return WriteRegString(HKEY_CURRENT_USER, subPath, valueName, text);
}

bool WriteSettingsDword(const char* subPath, const char* valueName, DWORD value)
{
    return WriteRegDword(HKEY_CURRENT_USER, subPath, valueName, value);
}

bool ReadSettingsString(const char* subPath, const char* valueName, char* buffer, const char* defaultText,
                        DWORD bufferSize)
{
    return ReadRegString(HKEY_CURRENT_USER, subPath, valueName, buffer, defaultText, bufferSize);
}

DWORD ReadSettingsDword(const char* subPath, const char* valueName, DWORD defaultValue)
{
    return ReadRegDword(HKEY_CURRENT_USER, subPath, valueName, defaultValue);
}
