// wine-versions: win10 win98
// wine-locales: zh_CN.UTF-8 en_US.UTF-8
// The registry layer against Wine's real registry, under the NT family and
// the 95 family, where RegDeleteKeyA removes a whole tree, and under two
// ANSI code pages.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "support/platform.h"
#include "wine/wt/wine_test.h"

namespace {

const char Settings[] = "Software\\Molvane";



std::string Below(const std::string& sub) { return std::string(Settings) + "\\" + sub; }

// Creates a key and every key on the way, one component at a time, so that
// paths longer than a single call may take can be made too.
void CreateKey(HKEY root, const std::string& path)
{
    HKEY key = root;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        HKEY next;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(key, path.substr(start, end - start).c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &next, nullptr))
            << path;
        if (key != root)
            RegCloseKey(key);
        key = next;
        start = end + 1;
    }
    RegCloseKey(key);
}

void SetValue(HKEY root, const std::string& path, const char* name, DWORD type, const std::string& bytes)
{
    CreateKey(root, path);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size()));
    RegCloseKey(key);
}

// Lower-case paths of the key and everything below it.
std::set<std::string> KeysBelow(HKEY root, const std::string& path)
{
    std::set<std::string> keys;
    for (auto& entry : wt::Snapshot(root, path))
        keys.insert(entry.first);
    return keys;
}

std::string Lower(std::string s)
{
    CharLowerBuffA(&s[0], (DWORD)s.size());
    return s;
}

// True when the parent lists the key, whatever the key's own security says.
bool Listed(HKEY root, const std::string& parent, const std::string& name)
{
    HKEY key;
    if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
        return false;
    bool found = false;
    char sub[512];
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        found = found || CompareNoCase(sub, name.c_str()) == 0;
    }
    RegCloseKey(key);
    return found;
}

// Sets a DACL on the key that denies Everyone the given rights and allows
// the rest; a null mask gives everything back.
void SetDenial(HKEY root, const std::string& path, DWORD deny)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, path.c_str(), 0, WRITE_DAC, &key)) << path;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    alignas(DWORD) BYTE aclBytes[256];
    PACL acl = (PACL)aclBytes;
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBytes, ACL_REVISION));
    if (deny)
        ASSERT_TRUE(AddAccessDeniedAce(acl, ACL_REVISION, deny, everyone));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_ALL_ACCESS, everyone));
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd));
    RegCloseKey(key);
    FreeSid(everyone);
}

class Registry : public ::testing::Test {
protected:
    // Whatever names the keys below hold.
    void SetUp() override { wt::ExactDeleteTree(HKEY_CURRENT_USER, Settings); }
    void TearDown() override { wt::ExactDeleteTree(HKEY_CURRENT_USER, Settings); }
};

TEST_F(Registry, SettingsKeyPathPlacesUserPathsBelowTheSettingsKey)
{
    // "Software\Molvane\" takes 17 of the 255 characters a path may hold.
    const std::string fits(255 - 17, 'k');
    const struct {
        HKEY root;
        std::string sub;
        bool ok;
        std::string path;
    } table[] = {
        {HKEY_CURRENT_USER, "", true, "Software\\Molvane"},
        {HKEY_CURRENT_USER, "Setup\\MenuItems", true, "Software\\Molvane\\Setup\\MenuItems"},
        {HKEY_CURRENT_USER, "\\Software\\Classes\\.xqv", true, "Software\\Classes\\.xqv"},
        {HKEY_CURRENT_USER, "\\", true, ""},
        {HKEY_CLASSES_ROOT, ".rev", true, ".rev"},
        {HKEY_LOCAL_MACHINE, "Software\\Molvane", true, "Software\\Molvane"},
        {HKEY_CURRENT_USER, fits, true, "Software\\Molvane\\" + fits},
        {HKEY_CURRENT_USER, fits + "k", false, ""},
        {HKEY_CURRENT_USER, "\\" + std::string(255, 'k'), true, std::string(255, 'k')},
        {HKEY_CURRENT_USER, "\\" + std::string(256, 'k'), false, ""},
        {HKEY_CLASSES_ROOT, std::string(255, 'k'), true, std::string(255, 'k')},
        {HKEY_CLASSES_ROOT, std::string(256, 'k'), false, ""},
    };
    for (auto& row : table) {
        char path[KeyPathCapacity + 8];
        std::string canary(8, '#');
        memcpy(path + KeyPathCapacity, canary.data(), 8);
        EXPECT_EQ(row.ok, SettingsKeyPath(row.root, row.sub.c_str(), path, KeyPathCapacity)) << row.sub;
        if (row.ok)
            EXPECT_EQ(row.path, path);
        EXPECT_EQ(canary, std::string(path + KeyPathCapacity, 8)) << row.sub;
    }
}

TEST_F(Registry, WritesStoreTheTypeAndBytesAsGiven)
{
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\MolvaneLayerTest");
    wt::DeleteTree(HKEY_CLASSES_ROOT, "MolvaneLayerTest");
    const std::string chinese = wt::Gbk(u8"压缩 专家");
    const struct {
        HKEY root;
        const char* sub;
        const char* stored;  // where the value lands
        DWORD type;
        std::string bytes;  // as handed to the layer (strings without their NUL)
    } table[] = {
        {HKEY_CURRENT_USER, "Setup", "Software\\Molvane\\Setup", REG_SZ, "text"},
        {HKEY_CURRENT_USER, "Setup", "Software\\Molvane\\Setup", REG_SZ, ""},
        {HKEY_CURRENT_USER, "", "Software\\Molvane", REG_SZ, chinese},
        {HKEY_CURRENT_USER, "Deep\\Er\\Key", "Software\\Molvane\\Deep\\Er\\Key", REG_DWORD,
         std::string("\x78\x56\x34\x12", 4)},
        {HKEY_CURRENT_USER, "\\Software\\MolvaneLayerTest", "Software\\MolvaneLayerTest", REG_BINARY,
         std::string("\x00\x01\xff\x00", 4)},
        {HKEY_CLASSES_ROOT, "MolvaneLayerTest\\Sub", "MolvaneLayerTest\\Sub", REG_SZ, "classes"},
    };
    int row = 0;
    for (auto& t : table) {
        std::string name = "Value" + std::to_string(row++);
        bool ok = false;
        std::string expected = t.bytes;
        if (t.type == REG_SZ) {
            ok = WriteRegString(t.root, t.sub, name.c_str(), t.bytes.c_str());
            expected.push_back('\0');
        } else if (t.type == REG_DWORD) {
            DWORD v;
            memcpy(&v, t.bytes.data(), 4);
            ok = WriteRegDword(t.root, t.sub, name.c_str(), v);
        } else {
            ok = WriteRegBinary(t.root, t.sub, name.c_str(), t.bytes.data(), (DWORD)t.bytes.size());
        }
        EXPECT_TRUE(ok) << name;
        wt::RegValue v{};
        ASSERT_TRUE(wt::ReadValue(t.root, t.stored, name, &v)) << name;
        EXPECT_EQ(t.type, v.type) << name;
        EXPECT_EQ(expected, v.data) << name;
    }
    // The settings forms are the general forms below HKEY_CURRENT_USER.
    EXPECT_TRUE(WriteSettingsString("Setup", "Form", "s"));
    EXPECT_TRUE(WriteSettingsDword("Setup", "Number", 9));
    EXPECT_EQ("s", wt::ReadString(HKEY_CURRENT_USER, "Software\\Molvane\\Setup", "Form"));
    EXPECT_EQ(9u, ReadRegDword(HKEY_CURRENT_USER, "Setup", "Number", 0));
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\MolvaneLayerTest");
    wt::DeleteTree(HKEY_CLASSES_ROOT, "MolvaneLayerTest");
}

TEST_F(Registry, ReadStringAlwaysEndsInATerminatedText)
{
    const std::string missing = "<missing>";
    const struct {
        const char* what;
        DWORD type;
        std::string stored;  // missing: no such value
        DWORD bufferSize;
        const char* defaultText;
        bool ok;
        std::string text;
    } table[] = {
        {"string", REG_SZ, std::string("abc", 4), 8, "dflt", true, "abc"},
        {"empty string of one byte", REG_SZ, std::string("", 1), 8, "dflt", true, ""},
        {"string filling the buffer with its NUL", REG_SZ, std::string("abc", 4), 4, "dflt", true, "abc"},
        {"string longer than the buffer", REG_SZ, std::string("abcd", 5), 4, "df", false, "df"},
        {"string stored without NUL", REG_SZ, "abcd", 8, "dflt", true, "abcd"},
        {"bytes without NUL", REG_BINARY, "abc", 8, "dflt", true, "abc"},
        {"bytes filling the buffer without NUL", REG_BINARY, "abcd", 4, "df", false, "df"},
        {"no bytes", REG_BINARY, "", 8, "dflt", true, ""},
        {"missing value", REG_SZ, missing, 8, "dflt", false, "dflt"},
        {"default longer than the buffer", REG_SZ, missing, 4, "default", false, ""},
        {"string beyond any value buffer", REG_SZ, std::string(20000, 'x'), 8, "dflt", false, "dflt"},
    };
    for (auto& row : table) {
        wt::DeleteTree(HKEY_CURRENT_USER, Settings);
        if (row.stored != missing)
            SetValue(HKEY_CURRENT_USER, Below("Read"), "V", row.type, row.stored);
        char buffer[32];
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(row.ok, ReadRegString(HKEY_CURRENT_USER, "Read", "V", buffer, row.defaultText, row.bufferSize))
            << row.what;
        EXPECT_EQ(row.text, std::string(buffer, strnlen(buffer, row.bufferSize))) << row.what;
        EXPECT_LT(strnlen(buffer, row.bufferSize), row.bufferSize) << row.what;
        EXPECT_EQ(std::string(sizeof buffer - row.bufferSize, '#'), std::string(buffer + row.bufferSize,
                                                                                sizeof buffer - row.bufferSize))
            << row.what;
    }
    char buffer[8];
    EXPECT_FALSE(ReadSettingsString("No\\Such\\Key", "V", buffer, "", sizeof buffer));
    EXPECT_STREQ("", buffer);
}

TEST_F(Registry, ReadDwordTakesExactlyFourBytes)
{
    const std::string missing = "<missing>";
    const struct {
        const char* what;
        DWORD type;
        std::string stored;
        DWORD result;
    } table[] = {
        {"dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4), 0x12345678u},
        {"four bytes of another type", REG_BINARY, std::string("\x01\x00\x00\x80", 4), 0x80000001u},
        {"shorter value", REG_BINARY, std::string("\x01\x02", 2), 77u},
        {"no bytes", REG_BINARY, "", 77u},
        {"longer value", REG_BINARY, std::string(8, '\x01'), 77u},
        {"value beyond any value buffer", REG_BINARY, std::string(20000, '\x01'), 77u},
        {"missing value", REG_DWORD, missing, 77u},
    };
    for (auto& row : table) {
        wt::DeleteTree(HKEY_CURRENT_USER, Settings);
        if (row.stored != missing)
            SetValue(HKEY_CURRENT_USER, Below("Read"), "D", row.type, row.stored);
        EXPECT_EQ(row.result, ReadRegDword(HKEY_CURRENT_USER, "Read", "D", 77)) << row.what;
        EXPECT_EQ(row.result, ReadSettingsDword("Read", "D", 77)) << row.what;
    }
    EXPECT_EQ(5u, ReadSettingsDword("No\\Such\\Key", "D", 5));
}

// A path cut to its buffer would name a shorter key, here the decoy that
// lies on the way to the wanted one. Every operation must leave it alone.
TEST_F(Registry, OverLongPathsAreRefusedAndTouchNoShorterKey)
{
    const std::string decoy(KeyPathCapacity - 1 - 17, 'y');  // fills the 255 characters exactly
    const std::string tooLong = decoy + "\\Tail";
    SetValue(HKEY_CURRENT_USER, Below(decoy), "V", REG_SZ, std::string("decoy", 6));
    SetValue(HKEY_CURRENT_USER, Below(decoy), "D", REG_DWORD, std::string("\x07\0\0\0", 4));
    // The tree deletion's own limit is 199 characters.
    const std::string treeDecoy(TreePathCapacity - 1 - 17, 't');
    CreateKey(HKEY_CURRENT_USER, Below(treeDecoy + "\\Child"));
    const wt::RegSnapshot before = wt::Snapshot(HKEY_CURRENT_USER, Settings);

    EXPECT_FALSE(WriteSettingsString(tooLong.c_str(), "V", "new"));
    EXPECT_FALSE(WriteRegDword(HKEY_CURRENT_USER, tooLong.c_str(), "D", 1));
    EXPECT_FALSE(WriteRegBinary(HKEY_CURRENT_USER, tooLong.c_str(), "B", "x", 1));
    char buffer[16];
    EXPECT_FALSE(ReadSettingsString(tooLong.c_str(), "V", buffer, "", sizeof buffer));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(3u, ReadSettingsDword(tooLong.c_str(), "D", 3));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, tooLong.c_str()));
    DeleteRegValue(HKEY_CURRENT_USER, tooLong.c_str(), "V");
    EXPECT_NE(ERROR_SUCCESS, DeleteRegKey(HKEY_CURRENT_USER, tooLong.c_str()));
    DeleteRegKeyTree(HKEY_CURRENT_USER, (treeDecoy + "\\Child").c_str());
    EXPECT_EQ(0u, LastDeleteTreePasses());
    EXPECT_EQ("", wt::Diff(before, wt::Snapshot(HKEY_CURRENT_USER, Settings)));
    // The same operations within the limits reach the keys.
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, decoy.c_str()));
    DeleteRegKeyTree(HKEY_CURRENT_USER, treeDecoy.c_str());
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below(treeDecoy)));
}

TEST_F(Registry, SingleKeyDeletionFollowsTheFamily)
{
    CreateKey(HKEY_CURRENT_USER, Below("Parent\\Child"));
    CreateKey(HKEY_CURRENT_USER, Below("Leaf"));
    SetValue(HKEY_CURRENT_USER, Below("Leaf"), "V", REG_SZ, std::string("x", 2));
    EXPECT_EQ(ERROR_SUCCESS, DeleteRegKey(HKEY_CURRENT_USER, "leaf"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below("Leaf")));
    EXPECT_NE(ERROR_SUCCESS, DeleteRegKey(HKEY_CURRENT_USER, "No Such Key"));
    LONG status = DeleteRegKey(HKEY_CURRENT_USER, "Parent");
    if (wt::NtFamily()) {
        EXPECT_NE(ERROR_SUCCESS, status);
        EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, Below("Parent\\Child")));
    } else {
        EXPECT_EQ(ERROR_SUCCESS, status);
        EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below("Parent")));
    }
}

// An empty composed path names the root itself, which no deletion may touch.
TEST_F(Registry, RootsAreNeverDeleted)
{
    CreateKey(HKEY_CURRENT_USER, "Software\\MolvaneRootGuard\\Below");
    CreateKey(HKEY_CLASSES_ROOT, "MolvaneRootGuard\\Below");
    EXPECT_NE(ERROR_SUCCESS, DeleteRegKey(HKEY_CURRENT_USER, "\\"));
    EXPECT_NE(ERROR_SUCCESS, DeleteRegKey(HKEY_CLASSES_ROOT, ""));
    DeleteRegKeyTree(HKEY_CURRENT_USER, "\\");
    EXPECT_EQ(1u, LastDeleteTreePasses());
    DeleteRegKeyTree(HKEY_CLASSES_ROOT, "");
    EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\MolvaneRootGuard\\Below"));
    EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, "MolvaneRootGuard\\Below"));
    EXPECT_TRUE(wt::KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\MolvaneRootGuard");
    wt::DeleteTree(HKEY_CLASSES_ROOT, "MolvaneRootGuard");
}

// Paths of a full tree: every key below root has `width` sub-keys, down to
// `depth` levels below root.
void AddTree(std::vector<std::string>& keys, const std::string& root, int depth, int width)
{
    keys.push_back(root);
    for (int i = 0; depth > 0 && i < width; ++i)
        AddTree(keys, root + "\\" + char('a' + i), depth - 1, width);
}

TEST_F(Registry, TreeDeletionRunsPassesUntilOneDeletesNothing)
{
    const std::string longName(SubKeyNameCapacity + 10, 'm');
    // A starting path of 199 characters and a child name of 199: the child's
    // path is longer than one of the platform's ANSI calls takes (260); the
    // pass opens and deletes a sub-key below its parent's handle instead.
    const std::string wideRoot(TreePathCapacity - 1 - 17, 'w');
    const std::string wideChild = wideRoot + "\\" + std::string(SubKeyNameCapacity - 1, 'n');
    const unsigned SomePasses = ~0u;
    struct Row {
        const char* what;
        std::vector<std::string> keys;  // below the settings key; the first is deleted
        std::string stubborn;           // denies deletion and reading
        unsigned ntPasses;
        std::vector<std::string> ntLeft;
        // On the 95 family 0 passes means the single deletion took the tree.
        // Wine's deletion there stops at a key's second sub-key, so wider
        // trees fall back to the passes.
        unsigned passes95;
        std::vector<std::string> left95;
    };
    std::vector<Row> table;
    // One pass deletes whatever can go, however wide the tree (the index
    // stays where a deleted sibling was); the second, deleting nothing, ends.
    table.push_back({"missing key", {}, "", 1, {}, 1, {}});
    table.push_back({"single key", {"Tree"}, "", 2, {}, 0, {}});
    table.push_back({"chain of three", {"Tree", "Tree\\a", "Tree\\a\\b"}, "", 2, {}, 0, {}});
    table.push_back({"three leaves", {}, "", 2, {}, SomePasses, {}});
    AddTree(table.back().keys, "Tree", 1, 3);
    table.push_back({"three levels of three", {}, "", 2, {}, SomePasses, {}});
    AddTree(table.back().keys, "Tree", 3, 3);
    table.push_back({"two levels of twelve", {}, "", 2, {}, SomePasses, {}});
    AddTree(table.back().keys, "Tree", 2, 12);
    const std::vector<std::string> stubbornLeft = {"Tree", "Tree\\b", "Tree\\b\\c", "Tree\\b\\c\\a"};
    table.push_back({"three levels of three with a stubborn key", {}, "Tree\\b\\c\\a", 2, stubbornLeft, SomePasses,
                     stubbornLeft});
    AddTree(table.back().keys, "Tree", 3, 3);
    table.push_back({"sub-key name over 199 characters",
                     {"Tree", "Tree\\a", "Tree\\" + longName, "Tree\\z"},
                     "",
                     2,
                     {"Tree", "Tree\\" + longName},
                     SomePasses,
                     {}});
    table.push_back({"child path longer than one call takes", {wideRoot, wideChild, wideChild + "\\s"}, "", 2, {}, 0, {}});

    for (auto& row : table) {
        wt::DeleteTree(HKEY_CURRENT_USER, Settings);
        CreateKey(HKEY_CURRENT_USER, Below("Sibling"));
        for (auto& key : row.keys)
            CreateKey(HKEY_CURRENT_USER, Below(key));
        // Wine lets the owner delete a key whatever its DACL says on the NT
        // family, but honours the denied reading, without which the pass
        // cannot enumerate the key; on the 95 family it ignores the rights
        // asked for and refuses the deletion.
        if (!row.stubborn.empty())
            SetDenial(HKEY_CURRENT_USER, Below(row.stubborn), DELETE | KEY_READ);
        const std::string start = row.keys.empty() ? "Tree" : row.keys[0];
        DeleteRegKeyTree(HKEY_CURRENT_USER, start.c_str());
        const unsigned passes = LastDeleteTreePasses();

        // Given its rights back first, so that the snapshot can list it.
        if (!row.stubborn.empty())
            SetDenial(HKEY_CURRENT_USER, Below(row.stubborn), 0);
        std::set<std::string> expected;
        for (auto& key : wt::NtFamily() ? row.ntLeft : row.left95)
            expected.insert(Lower(Below(key)));
        EXPECT_EQ(expected, KeysBelow(HKEY_CURRENT_USER, Below(start))) << row.what;
        EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, Below("Sibling"))) << row.what;
        unsigned wanted = wt::NtFamily() ? row.ntPasses : row.passes95;
        if (wanted == SomePasses)
            EXPECT_GE(passes, 1u) << row.what;
        else
            EXPECT_EQ(wanted, passes) << row.what;
    }
}

TEST_F(Registry, TreeDeletionOfTheEmptySubPathTakesTheSettingsKey)
{
    CreateKey(HKEY_CURRENT_USER, Below("Setup\\MenuItems"));
    CreateKey(HKEY_CURRENT_USER, Below("Backup\\zip"));
    CreateKey(HKEY_CURRENT_USER, "Software\\MolvaneNeighbour");
    DeleteRegKeyTree(HKEY_CURRENT_USER, "");
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Settings));
    EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, "Software\\MolvaneNeighbour"));
    wt::DeleteTree(HKEY_CURRENT_USER, "Software\\MolvaneNeighbour");
}

TEST_F(Registry, KeyExistsNeedsTheRightToQuery)
{
    CreateKey(HKEY_CURRENT_USER, Below("Open"));
    CreateKey(HKEY_CURRENT_USER, Below("Closed"));
    SetDenial(HKEY_CURRENT_USER, Below("Closed"), KEY_QUERY_VALUE);
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, "Open"));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, ""));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Missing"));
    EXPECT_TRUE(Listed(HKEY_CURRENT_USER, Settings, "Closed"));
    // The 95 family has no key security: Wine ignores the rights asked for there.
    EXPECT_EQ(!wt::NtFamily(), RegKeyExists(HKEY_CURRENT_USER, "Closed"));
    SetDenial(HKEY_CURRENT_USER, Below("Closed"), 0);
}

// A read opens its key for querying values alone: one that denies listing
// its sub-keys is read, one that denies querying gives the defaults.
TEST_F(Registry, ReadsNeedOnlyTheRightToQuery)
{
    const struct {
        const char* label;
        DWORD denied;
        bool read;
    } cases[] = {
        {"nothing denied", 0, true},
        {"listing denied", KEY_ENUMERATE_SUB_KEYS, true},
        {"querying denied", KEY_QUERY_VALUE, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetValue(HKEY_CURRENT_USER, Below("Guarded"), "Text", REG_SZ, std::string("stored", 7));
        SetValue(HKEY_CURRENT_USER, Below("Guarded"), "Number", REG_DWORD, std::string("\x2a\0\0\0", 4));
        SetDenial(HKEY_CURRENT_USER, Below("Guarded"), c.denied);
        char text[16] = "";
        EXPECT_EQ(c.read, ReadRegString(HKEY_CURRENT_USER, "Guarded", "Text", text, "", sizeof text));
        EXPECT_STREQ(c.read ? "stored" : "", text);
        EXPECT_EQ(c.read ? 42u : 7u, ReadRegDword(HKEY_CURRENT_USER, "Guarded", "Number", 7));
        SetDenial(HKEY_CURRENT_USER, Below("Guarded"), 0);
    }
}

TEST_F(Registry, ValueDeletionTakesOnlyTheNamedValue)
{
    SetValue(HKEY_CURRENT_USER, Below("Values"), "", REG_SZ, std::string("default", 8));
    SetValue(HKEY_CURRENT_USER, Below("Values"), "Other", REG_SZ, std::string("other", 6));
    DeleteRegValue(HKEY_CURRENT_USER, "Values", "");
    DeleteRegValue(HKEY_CURRENT_USER, "Values", "No such value");
    DeleteRegValue(HKEY_CURRENT_USER, "Missing\\Key", "Other");
    wt::RegSnapshot after = wt::Snapshot(HKEY_CURRENT_USER, Settings);
    ASSERT_EQ(1u, after.count(Lower(Below("Values"))));
    auto& values = after[Lower(Below("Values"))];
    EXPECT_EQ(1u, values.size());
    EXPECT_EQ(1u, values.count("Other"));
    EXPECT_EQ(0u, after.count(Lower(Below("Missing"))));
}

// Stores the bytes as given, with a byte other than NUL behind them, so that
// the registry takes no terminator along that the bytes do not hold.
void SetExact(const std::string& path, const std::string& name, DWORD type, const std::string& bytes)
{
    CreateKey(HKEY_CURRENT_USER, path);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key));
    std::string guarded = bytes + 'x';
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name.c_str(), 0, type, (const BYTE*)guarded.data(), (DWORD)bytes.size()));
    RegCloseKey(key);
}

TEST_F(Registry, RawValuesAreReadAndWrittenWholeOrNotAtAll)
{
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
        bool ntOnly;  // the 95 family stores a REG_SZ up to its first NUL, with it
        LONG status;
    } table[] = {
        {"text", REG_SZ, std::string("text\0", 5), false, ERROR_SUCCESS},
        {"text without terminator", REG_SZ, "open", true, ERROR_SUCCESS},
        {"empty text", REG_SZ, "", true, ERROR_SUCCESS},
        {"expandable", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 10), false, ERROR_SUCCESS},
        {"several texts", REG_MULTI_SZ, std::string("a\0bc\0\0", 6), false, ERROR_SUCCESS},
        {"number", REG_DWORD, std::string("\x01\x00\x00\x80", 4), false, ERROR_SUCCESS},
        {"short number", REG_DWORD, std::string("\x01", 1), false, ERROR_SUCCESS},
        {"bytes", REG_BINARY, std::string("\x00\xff\x00", 3), false, ERROR_SUCCESS},
        {"no bytes", REG_BINARY, "", false, ERROR_SUCCESS},
        {"the largest value taken", REG_BINARY, std::string(ValueDataCapacity, '\x5a'), false, ERROR_SUCCESS},
        {"one byte larger", REG_BINARY, std::string(ValueDataCapacity + 1, '\x5a'), false, ERROR_MORE_DATA},
    };
    for (auto& row : table) {
        SCOPED_TRACE(row.what);
        if (row.ntOnly && !wt::NtFamily())
            continue;
        SetExact(Below("From"), row.what, row.type, row.bytes);
        RegValueData value;
        ASSERT_EQ(row.status, ReadRegValue(HKEY_CURRENT_USER, "From", row.what, value));
        if (row.status != ERROR_SUCCESS) {
            EXPECT_EQ(ERROR_MORE_DATA, ReadRegValue(HKEY_CURRENT_USER, "From", row.what, value));
            continue;
        }
        EXPECT_EQ(row.type, value.type);
        // As the registry holds it: texts in UTF-16 on the NT family.
        bool text = row.type == REG_SZ || row.type == REG_EXPAND_SZ || row.type == REG_MULTI_SZ;
        EXPECT_EQ(text ? wt::StoredFromAnsi(row.bytes) : row.bytes, std::string((const char*)value.data, value.size));
        EXPECT_TRUE(WriteRegValue(HKEY_CURRENT_USER, "To", row.what, value));
        wt::RegValue copy{};
        ASSERT_TRUE(wt::ReadValue(HKEY_CURRENT_USER, Below("To"), row.what, &copy));
        EXPECT_EQ(row.type, copy.type);
        EXPECT_EQ(row.bytes, copy.data);
    }
    RegValueData value;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegValue(HKEY_CURRENT_USER, "From", "No such value", value));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadRegValue(HKEY_CURRENT_USER, "No\\Such\\Key", "", value));
}

TEST_F(Registry, AKeysValuesAreCopiedWholeOrNotAtAll)
{
    SetExact(Below("Source"), "", REG_EXPAND_SZ, std::string("%x%\0", 4));
    SetExact(Below("Source"), "Number", REG_DWORD, std::string("\x05\x00\x00\x00", 4));
    SetExact(Below("Source"), "Bytes", REG_BINARY, std::string(100, '\0'));
    for (int i = 0; i < 50; ++i)
        SetExact(Below("Source"), "Value" + std::to_string(i), REG_SZ, "v" + std::to_string(i) + '\0');
    CreateKey(HKEY_CURRENT_USER, Below("Source\\Sub"));
    EXPECT_TRUE(RegValuesFit(HKEY_CURRENT_USER, "Source"));
    ASSERT_TRUE(CopyRegValues(HKEY_CURRENT_USER, "Source", HKEY_CURRENT_USER, "Copy\\Deep"));
    wt::RegSnapshot source = wt::Snapshot(HKEY_CURRENT_USER, Below("Source"));
    wt::RegSnapshot copy = wt::Snapshot(HKEY_CURRENT_USER, Below("Copy\\Deep"));
    EXPECT_EQ(source[Lower(Below("Source"))], copy[Lower(Below("Copy\\Deep"))]);
    // Values only: the sub-key is not copied.
    EXPECT_EQ(1u, copy.size());

    // A key without values gives a key without values.
    CreateKey(HKEY_CURRENT_USER, Below("Empty"));
    ASSERT_TRUE(CopyRegValues(HKEY_CURRENT_USER, "Empty", HKEY_CURRENT_USER, "EmptyCopy"));
    EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, Below("EmptyCopy")));
    // Nothing to copy from a missing key, and nothing is made.
    EXPECT_FALSE(CopyRegValues(HKEY_CURRENT_USER, "Missing", HKEY_CURRENT_USER, "MissingCopy"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below("MissingCopy")));
    EXPECT_TRUE(RegValuesFit(HKEY_CURRENT_USER, "Missing"));

    // One value too large: nothing is written, nothing cut short.
    SetExact(Below("Source"), "Large", REG_BINARY, std::string(ValueDataCapacity + 1, '\1'));
    EXPECT_FALSE(RegValuesFit(HKEY_CURRENT_USER, "Source"));
    EXPECT_FALSE(CopyRegValues(HKEY_CURRENT_USER, "Source", HKEY_CURRENT_USER, "LargeCopy"));
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below("LargeCopy")));
    // So is one whose name is too long for the name buffer.
    SetExact(Below("Named"), std::string(ValueNameCapacity, 'n'), REG_SZ, std::string("x\0", 2));
    EXPECT_FALSE(RegValuesFit(HKEY_CURRENT_USER, "Named"));
}

TEST_F(Registry, ClearingAndEmptyKeyDeletionKeepWhatOthersKeep)
{
    for (int i = 0; i < 20; ++i)
        SetExact(Below("Full"), "Value" + std::to_string(i), REG_SZ, std::string("x\0", 2));
    SetExact(Below("Full"), "", REG_SZ, std::string("default\0", 8));
    CreateKey(HKEY_CURRENT_USER, Below("Full\\Child"));
    DeleteRegValues(HKEY_CURRENT_USER, "Full");
    wt::RegSnapshot after = wt::Snapshot(HKEY_CURRENT_USER, Below("Full"));
    EXPECT_TRUE(after[Lower(Below("Full"))].empty());
    EXPECT_EQ(1u, after.count(Lower(Below("Full\\Child"))));
    EXPECT_TRUE(RegKeyHasSubKeys(HKEY_CURRENT_USER, "Full"));
    EXPECT_FALSE(RegKeyHasSubKeys(HKEY_CURRENT_USER, "Full\\Child"));
    EXPECT_FALSE(RegKeyHasSubKeys(HKEY_CURRENT_USER, "Missing"));

    // A sub-key keeps its parent on every family; a value keeps its key.
    DeleteRegKeyIfEmpty(HKEY_CURRENT_USER, "Full");
    EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, Below("Full\\Child")));
    SetExact(Below("Valued"), "Kept", REG_DWORD, std::string(4, '\0'));
    DeleteRegKeyIfEmpty(HKEY_CURRENT_USER, "Valued");
    EXPECT_TRUE(wt::KeyExists(HKEY_CURRENT_USER, Below("Valued")));
    DeleteRegKeyIfEmpty(HKEY_CURRENT_USER, "Full\\Child");
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below("Full\\Child")));
    DeleteRegKeyIfEmpty(HKEY_CURRENT_USER, "Full");
    EXPECT_FALSE(wt::KeyExists(HKEY_CURRENT_USER, Below("Full")));
}

// Names and texts outside the ANSI code page of one run or another, as
// UTF-8: on the NT family every row, whatever the code page of the run; on
// the 95 family the rows its ANSI registry can hold.
struct ForeignValue {
    const char* name;
    DWORD type;
    std::string text;  // UTF-8, with the terminators a value of the type holds
};
const ForeignValue ForeignValues[] = {
    {u8"ItemName", REG_SZ, std::string(u8"Zapper® ACE 压缩文件") + '\0'},
    {u8"Größe", REG_SZ, std::string(u8"groß") + '\0'},
    {u8"名称", REG_EXPAND_SZ, std::string(u8"%TEMP%\\压缩.ace") + '\0'},
    {u8"Имя", REG_MULTI_SZ, std::string(u8"Архив\0€ 5\0", sizeof u8"Архив\0€ 5\0" - 1) + '\0'},
    {u8"Café", REG_SZ, u8"no terminator é"},
    {u8"", REG_SZ, std::string(u8"Zapper® ACE") + '\0'},
};

bool Holdable(const ForeignValue& v) { return wt::NtFamily() || (wt::InAnsiCodePage(v.name) && wt::InAnsiCodePage(v.text)); }

void PutForeign(const std::string& path)
{
    for (auto& v : ForeignValues)
        if (Holdable(v))
            ASSERT_TRUE(wt::ExactPut(HKEY_CURRENT_USER, path, v.name, v.type, wt::Stored(v.text))) << v.name;
}

TEST_F(Registry, ValuesOutsideTheAnsiCodePageAreCopiedInEveryCharacter)
{
    int holdable = 0;
    for (auto& v : ForeignValues)
        holdable += Holdable(v);
    // Every run has rows outside its ANSI code page or, on the 95 family,
    // some within it.
    ASSERT_GE(holdable, 2);
    PutForeign(Below("Source"));
    const wt::RegSnapshot source = wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Source"));
    const auto& values = source.at(Lower(Below("Source")));
    ASSERT_EQ((size_t)holdable, values.size());
    EXPECT_TRUE(RegValuesFit(HKEY_CURRENT_USER, "Source"));

    // Read and written whole, by the names the program can hold in its
    // ANSI code page.
    for (auto& v : ForeignValues) {
        if (!Holdable(v) || !wt::InAnsiCodePage(v.name))
            continue;
        SCOPED_TRACE(v.name);
        RegValueData value;
        ASSERT_EQ(ERROR_SUCCESS, ReadRegValue(HKEY_CURRENT_USER, "Source", wt::Acp(v.name).c_str(), value));
        EXPECT_EQ(v.type, value.type);
        EXPECT_EQ(values.at(v.name).data, std::string((const char*)value.data, value.size));
        EXPECT_TRUE(WriteRegValue(HKEY_CURRENT_USER, "Single", wt::Acp(v.name).c_str(), value));
        wt::RegValue copy{};
        ASSERT_TRUE(wt::ExactRead(HKEY_CURRENT_USER, Below("Single"), v.name, &copy));
        EXPECT_EQ(values.at(v.name), copy);
    }

    // Copied whole: every name and every text as the registry held it.
    ASSERT_TRUE(CopyRegValues(HKEY_CURRENT_USER, "Source", HKEY_CURRENT_USER, "Copy"));
    EXPECT_EQ(wt::Diff(source, wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Source"))), "");
    wt::RegSnapshot copy = wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Copy"));
    EXPECT_EQ(values, copy[Lower(Below("Copy"))]);

    // And every value deleted, none left under a name the ANSI code page
    // made of it.
    DeleteRegValues(HKEY_CURRENT_USER, "Copy");
    EXPECT_TRUE(wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Copy"))[Lower(Below("Copy"))].empty());
}

TEST_F(Registry, TreeDeletionTakesSubKeysWhateverTheirNames)
{
    std::vector<std::string> names;
    for (const char* name : {u8"Zapper® ACE", u8"压缩文件", u8"Архив", u8"Größe", u8"plain"})
        if (wt::NtFamily() || wt::InAnsiCodePage(name))
            names.push_back(name);
    ASSERT_GE(names.size(), 3u);
    for (auto& name : names) {
        ASSERT_TRUE(wt::ExactCreateKey(HKEY_CURRENT_USER, Below("Tree\\" + name + "\\" + name + u8" 2")));
        PutForeign(Below("Tree\\" + name));
    }
    DeleteRegKeyTree(HKEY_CURRENT_USER, "Tree");
    EXPECT_FALSE(wt::ExactKeyExists(HKEY_CURRENT_USER, Below("Tree")));
    EXPECT_TRUE(wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Tree")).empty());
}

TEST_F(Registry, AValueGoesOnlyWhileItHoldsExactlyWhatTheProgramWrote)
{
    const std::string path = "C:\\Program Files\\Molvane\\zipnew.dat";
    const std::string bytes("PK\x05\x06\0\0", 6);
    // A folder name outside the ANSI code page of the run, and the form the
    // program would hold it in, which the ANSI code page's default
    // character stands in for.
    const std::string foreign = wt::InAnsiCodePage(u8"®") ? u8"压缩" : u8"®";
    const std::string foreignPath = u8"C:\\Zapper" + foreign + u8"\\zipnew.dat";
    const std::string lossy = wt::NarrowView(wt::StoredSz(foreignPath));
    const struct {
        const char* what;
        DWORD storedType;
        std::string stored;  // as the registry holds it; empty: no value
        DWORD type;          // what the program asks for
        std::string data;
        bool deleted;
        bool ntOnly;
    } table[] = {
        {"the same text", REG_SZ, wt::Stored(wt::Utf8FromAnsi(path) + '\0'), REG_SZ, path + '\0', true, false},
        {"the same text of another type", REG_EXPAND_SZ, wt::Stored(wt::Utf8FromAnsi(path) + '\0'), REG_SZ,
         path + '\0', false, false},
        {"a longer text", REG_SZ, wt::Stored(wt::Utf8FromAnsi(path) + "x\0"), REG_SZ, path + '\0', false, false},
        {"a text the ANSI code page cannot hold", REG_SZ, wt::Stored(foreignPath + '\0'), REG_SZ, lossy, false, true},
        {"the same bytes", REG_BINARY, bytes, REG_BINARY, bytes, true, false},
        {"one byte more", REG_BINARY, bytes + '\0', REG_BINARY, bytes, false, false},
        {"no value", REG_NONE, "", REG_BINARY, bytes, false, false},
    };
    for (auto& row : table) {
        SCOPED_TRACE(row.what);
        if (row.ntOnly && !wt::NtFamily())
            continue;
        wt::ExactDeleteTree(HKEY_CURRENT_USER, Settings);
        CreateKey(HKEY_CURRENT_USER, Below("Key"));
        if (row.storedType != REG_NONE)
            ASSERT_TRUE(wt::ExactPut(HKEY_CURRENT_USER, Below("Key"), "V", row.storedType, row.stored));
        wt::RegSnapshot before = wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Key"));
        EXPECT_EQ(row.deleted, DeleteRegValueIfWritten(HKEY_CURRENT_USER, "Key", "V", row.type, row.data.data(),
                                                       (DWORD)row.data.size()));
        wt::RegValue left{};
        EXPECT_EQ(row.storedType != REG_NONE && !row.deleted, wt::ExactRead(HKEY_CURRENT_USER, Below("Key"), "V", &left));
        if (!row.deleted)
            EXPECT_EQ("", wt::Diff(before, wt::ExactSnapshot(HKEY_CURRENT_USER, Below("Key"))));
    }
}

}  // namespace

// Keys kept open for the next calls never stand in for a key that is gone:
// one the layer deleted, or one another program deleted outside the stretch
// the keys were kept in, is created anew by the next write.
TEST_F(Registry, KeysKeptOpenNeverOutliveTheirKey)
{
    auto valuesOf = [](const char* sub) {
        std::set<std::string> names;
        wt::RegSnapshot now = wt::Snapshot(HKEY_CURRENT_USER, Settings);
        for (auto& value : now[Lower(Below(sub))])
            names.insert(value.first);
        return names;
    };
    {
        KeepKeysOpen keep;
        ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, "Kept", "A", "1"));
        EXPECT_EQ(0u, ReadRegDword(HKEY_CURRENT_USER, "Kept", "A", 0));
        DeleteRegKeyTree(HKEY_CURRENT_USER, "Kept");
        EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Kept"));
        ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, "Kept", "B", "2"));
        EXPECT_EQ((std::set<std::string>{"B"}), valuesOf("Kept"));
        DeleteRegKeyWithDefault(HKEY_CURRENT_USER, "Kept");
        DeleteRegValue(HKEY_CURRENT_USER, "Kept", "B");
        DeleteRegKeyIfEmpty(HKEY_CURRENT_USER, "Kept");
        ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, "Kept", "C", 3));
        EXPECT_EQ(3u, ReadRegDword(HKEY_CURRENT_USER, "Kept", "C", 0));
        EXPECT_EQ((std::set<std::string>{"C"}), valuesOf("Kept"));
        // More keys than are kept, then a copy between two of them.
        for (const char* sub : {"K1", "K2", "K3", "K4", "K5"})
            ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, sub, sub, sub));
        ASSERT_TRUE(CopyRegValues(HKEY_CURRENT_USER, "K1", HKEY_CURRENT_USER, "K5"));
        EXPECT_EQ((std::set<std::string>{"K1", "K5"}), valuesOf("K5"));
    }
    // Deleted behind the layer's back once the stretch is over.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, Below("Kept").c_str()));
    ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, "Kept", "D", 4));
    EXPECT_EQ((std::set<std::string>{"D"}), valuesOf("Kept"));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, Below("Kept").c_str()));
    KeepKeysOpen keep;
    ASSERT_TRUE(WriteRegDword(HKEY_CURRENT_USER, "Kept", "E", 5));
    EXPECT_EQ((std::set<std::string>{"E"}), valuesOf("Kept"));
}
