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

static size_t ReadFromHandle(void* context, char* buffer, size_t capacity)
{
    DWORD got = 0;
    if (!ReadFile((HANDLE)context, buffer, (DWORD)capacity, &got, NULL))
        return 0;
    return got;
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
    explicit ListProgress(HANDLE list) : bits_(NULL), count_(0), startIndex_(0), startOffset_(0), endIndex_(NoEnd)
    {
        DWORD high = 0;
        DWORD size = GetFileSize(list, &high);
        if (size == INVALID_FILE_SIZE || high != 0)
            return;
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
    unsigned long Pass(HANDLE list, DeletionBase& base, LeftOverReport* report = NULL)
    {
        unsigned long deleted = 0, tried = 0;
        size_t index = startIndex_, end = endIndex_;
        bool waiting = false;
        ListReader reader;
        LONG high = 0;
        SetFilePointer(list, (LONG)startOffset_, &high, FILE_BEGIN);
        StartListReaderAt(reader, ReadFromHandle, list, startOffset_);
        char entry[ListLineCapacity];
        while (index < end && NextListEntry(reader, entry)) {
            size_t at = index++;
            if (Done(at))
                continue;
            if (report) {
                report->Consider(base, entry);
                continue;
            }
            ++tried;
            // A damaged line is never tried; it waits for the report.
            EntryOutcome outcome = entry[0] ? DeleteEntry(base, entry) : EntryWaiting;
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
    if (list != INVALID_HANDLE_VALUE && !LiesInBase(base, list)) {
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
        char text[MessageCapacity + sizeof listPath];
        FillTemplate(text, sizeof text, LoadMessage(IDS_NO_LIST), listPath);
        ShowMessage(text, IDS_UNINSTALL_CAPTION, MB_ICONERROR);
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
        ListProgress progress(list);
        while (progress.Pass(list, base) != 0) {
        }
        progress.Pass(list, base, &report);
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
