#include "uninstall/uninstall.h"

#include <windows.h>
#include <stdlib.h>

#include "integration/ownership.h"
#include "lang/ext_resource.h"
#include "lang/messages.h"
#include "registry/registry.h"
#include "res/resource_ids.h"
#include "support/exit_codes.h"
#include "support/guarded_deletion.h"
#include "support/message_template.h"
#include "support/platform.h"
#include "support/product_names.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "uninstall/left_over.h"
#include "uninstall/removal_script.h"
#include "uninstall/uninstall_list.h"

// Far beyond any list of an installation's files.
enum { ListSizeLimit = 64 << 20 };

// The list, read whole. One saved in UTF-16, as its byte-order mark tells
// (in either byte order), is held as UTF-8, whose entries are then read as
// UTF-8 alone (ReadingOf); every other list is held as it is.
struct ListText {
    char* bytes;
    size_t size;
    bool utf8Only;
};

// False when the list cannot be read whole.
static bool ReadListText(HANDLE list, ListText& text)
{
    DWORD high = 0, got = 0;
    DWORD size = GetFileSize(list, &high);
    char* bytes = size < ListSizeLimit && high == 0 ? (char*)malloc(size + 1) : NULL;
    text.bytes = bytes;
    text.size = size;
    text.utf8Only = false;
    if (!bytes || !ReadFile(list, bytes, size, &got, NULL) || got != size)
        return false;
    if (size < 2)
        return true;
    unsigned char first = (unsigned char)bytes[0], second = (unsigned char)bytes[1];
    if ((first | second) != 0xFF || (first & second) != 0xFE)
        return true;
    // Three bytes of UTF-8 at most for each unit.
    WCHAR* units = (WCHAR*)(bytes + 2);
    int count = (int)(size / 2 - 1);
    if (first == 0xFE)
        for (int i = 0; i < count; ++i)
            units[i] = (WCHAR)(units[i] << 8 | units[i] >> 8);
    text.bytes = (char*)malloc(3 * count + 1);
    text.size = text.bytes ? (size_t)WideCharToMultiByte(CP_UTF8, 0, units, count, text.bytes, 3 * count, NULL, NULL) : 0;
    text.utf8Only = true;
    free(bytes);
    return text.bytes != NULL;
}

static bool NamesSomething(const DeletionBase& base, const char* entry)
{
    char path[PathCapacity];
    return ListEntryPath(path, sizeof path, base.folder, entry) && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The name an entry stands for, or null where it names nothing. The list is
// written in the ANSI code page, and an entry is read so; but an editor may
// have saved it as UTF-8 (by default, with or without a byte-order mark),
// and then the ANSI reading of a name beyond ASCII names nothing. So an
// entry that is well-formed UTF-8 beyond ASCII, whose ANSI reading names
// nothing in the folder, is read as UTF-8. That reading is deleted by its
// ANSI name where the code page holds it exactly; where it does not and the
// name is there (the NT family tells), the entry is damaged: it cannot be
// deleted by an ANSI name, and the folder is named for it.
static const char* ReadingOf(const DeletionBase& base, const char* entry, bool utf8Only, char* reading)
{
    if (!IsUtf8BeyondAscii(entry) || (!utf8Only && NamesSomething(base, entry)))
        return entry;
    WCHAR wide[PathCapacity];
    int length = MultiByteToWideChar(CP_UTF8, 0, entry, -1, wide, PathCapacity) - 1;
    if (length > 0 && ExactAnsiPath(wide, length, reading))
        return reading;
    // (The current folder is the installation folder.)
    return length > 0 && NtFamily() && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES ? "" : NULL;
}

// What became of an entry in one pass; one found missing is done, so a run
// after a killed one goes on where that stopped (README.md: What a killed
// run leaves).
enum EntryOutcome {
    EntryDeleted,
    EntryDone,     // missing: not tried again
    EntryWaiting   // there and not deleted: a folder waiting for its contents,
                   // or what the guard keeps, which the report then names
};

static EntryOutcome DeleteEntry(DeletionBase& base, const char* entry)
{
    DeleteOutcome outcome = GuardedDelete(base, entry, ListedEntry);
    if (outcome == Deleted)
        return EntryDeleted;
    return outcome == NothingThere ? EntryDone : EntryWaiting;
}

// The entries done with, one bit each by their place in the list, and the
// span of the list that still holds entries to try: a pass reads only that
// span and tries only the entries not done, so the work grows with the
// entries and the folders waiting for their contents, not with the passes
// times the entries. Without room for the bits every pass tries every entry.
class ListProgress {
public:
    explicit ListProgress(size_t size) : bits_(NULL), count_(0), startIndex_(0), startOffset_(0), endIndex_(NoEnd)
    {
        // Every entry but the last takes at least a byte and a line feed.
        size_t count = size / 2 + 1;
        bits_ = (unsigned char*)calloc(count / 8 + 1, 1);
        if (bits_)
            count_ = count;
    }
    ~ListProgress()
    {
        free(bits_);
    }
    ListProgress(const ListProgress&) = delete;
    ListProgress& operator=(const ListProgress&) = delete;

    // One pass over the list; returns how many entries it deleted. With a
    // report, after the last pass: every entry not done with, which that
    // pass found still there and could not delete, goes to the report and
    // nothing is tried.
    unsigned long Pass(ListText& list, DeletionBase& base, LeftOverReport* report = NULL)
    {
        unsigned long deleted = 0, tried = 0;
        size_t index = startIndex_, end = endIndex_;
        bool waiting = false;
        ListReader reader;
        StartListReader(reader, list.bytes, list.size, startOffset_);
        char line[ListLineCapacity], reading[PathCapacity];
        while (index < end && NextListEntry(reader, line)) {
            size_t at = index++;
            if (Done(at))
                continue;
            const char* entry = ReadingOf(base, line, list.utf8Only, reading);
            if (report) {
                if (entry)
                    report->Consider(base, entry);
                continue;
            }
            ++tried;
            // A damaged line is never tried; it waits for the report.
            EntryOutcome outcome = !entry ? EntryDone : entry[0] ? DeleteEntry(base, entry) : EntryWaiting;
            if (outcome == EntryDeleted)
                ++deleted;
            if (outcome != EntryWaiting && at < count_) {
                bits_[at / 8] |= (unsigned char)(1u << (at % 8));
            } else if (bits_) {
                if (!waiting) {
                    startIndex_ = at;
                    startOffset_ = reader.lineStart;
                    waiting = true;
                }
                endIndex_ = at + 1;
            }
        }
        if (report)
            return 0;
        if (bits_ && !waiting)
            endIndex_ = 0;
        TEST_RECORD_NUMBER("ListTried", tried);
        TEST_RECORD_NUMBER("ListPass", deleted);
        return deleted;
    }

private:
    static const size_t NoEnd = ~(size_t)0;
    bool Done(size_t index) const { return index < count_ && (bits_[index / 8] & (1u << (index % 8))); }

    unsigned char* bits_;
    size_t count_;
    size_t startIndex_, startOffset_;  // the first entry still to try
    size_t endIndex_;                  // behind the last one
};

static void DeleteListFile(void* base)
{
    GuardedDelete(*(DeletionBase*)base, UninstallListFile, NamedFileAsItIs);
}

// What an uninstall leaves once it has removed the integration: no record
// of this installation, which every setup writes first and RemoveIntegration
// deletes last, nor what an earlier layout's setup left (README.md: What a
// killed run leaves).
static bool IntegrationGone()
{
    OpenOwnership(false);
    return !IntegrationLeft();
}

int Uninstall()
{
    char executable[PathCapacity], folder[PathCapacity];
    // Without its own path whole, or with one that names no folder, the
    // program knows no installation folder: no list to open, nothing it may
    // delete, and no folder to name the list by in message 5108. It ends as
    // for a list that cannot be opened, without a word. Neither comes about
    // when Windows starts the program: a path that is not whole is refused
    // before (WinMain), and the system gives a full path, so no test can
    // provoke it from outside.
    if (!ModulePath(executable) || !InstallationFolderOf(executable, folder, sizeof folder) ||
        !AppendPathSeparatorBounded(folder, sizeof folder))
        return ExitNoList;
    // Every name below is joined to the folder's full name, never taken
    // from the current directory. The removal script names the folder it
    // removes by the current directory, so the uninstall only goes on once
    // the folder was entered; entered by its name ending in a backslash, as
    // Windows would drop a trailing blank of the name without it.
    bool entered = SetCurrentDirectoryA(folder) != FALSE;

    if (ShowMessage(LoadMessage(IDS_CONFIRM), IDS_UNINSTALL_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return ExitDone;

    // The folder is checked after the confirmation, right before the first
    // change, so that one removed while the question was shown is caught.
    // Its list is named in full even where that is longer than a path may be.
    char listPath[PathCapacity + sizeof UninstallListFile];
    JoinPath(listPath, sizeof listPath, folder, UninstallListFile);
    HANDLE list = INVALID_HANDLE_VALUE;
    DeletionBase base;
    DWORD folderAttributes = GetFileAttributesA(folder);
    if (entered && folderAttributes != INVALID_FILE_ATTRIBUTES && (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        TextLength(listPath) < PathCapacity && OpenDeletionBase(base, folder))
        list = CreateFileA(listPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    // A list that really lies elsewhere (a link) is no list of this folder.
    // Nor is one that cannot be read whole.
    ListText text;
    text.bytes = NULL;
    if (list != INVALID_HANDLE_VALUE && (!LiesInBase(base, list) || !ReadListText(list, text))) {
        CloseHandle(list);
        list = INVALID_HANDLE_VALUE;
    }
    if (list == INVALID_HANDLE_VALUE && entered && GetFileAttributesA(listPath) == INVALID_FILE_ATTRIBUTES &&
        IntegrationGone() && RemovalScriptWaiting(executable)) {
        // An uninstall ended after the list was gone and before its script
        // had done its work: all that is left is the script's (README.md:
        // What a killed run leaves).
        TheExtResource().Release();
        StartRemovalScript(executable);
        return ExitNoScript;
    }
    if (list == INVALID_HANDLE_VALUE) {
        free(text.bytes);
        char message[MessageCapacity + sizeof listPath];
        FillTemplate(message, sizeof message, LoadMessage(IDS_NO_LIST), listPath);
        ShowMessage(message, IDS_UNINSTALL_CAPTION, MB_ICONERROR);
        return ExitNoList;
    }

    {
        KeepKeysOpen keep;
        RemoveIntegration();
    }
    // The language module's file is in the list; it must not be in use.
    TheExtResource().Release();

    {
        LeftOverReport report(list, executable);
        for (const char* name : HelpIndexFiles)
            GuardedDelete(base, name, NamedFile, report.Folder());
        ListProgress progress(text.size);
        while (progress.Pass(text, base) != 0) {
        }
        progress.Pass(text, base, &report);
        free(text.bytes);
        report.Show();
    }
    CloseHandle(list);
    // The list goes once the script that finishes the work is written, not
    // before: an uninstall that ends in between finds that script on its
    // next run and hands over to it (above), where a list deleted first
    // would have left that run nothing to go on (README.md: What a killed
    // run leaves).
    StartRemovalScript(executable, DeleteListFile, &base);
    return ExitNoScript;
}
