// The names of the product's files, shortcuts, registry keys, document
// types, kernel objects and help topics, spelled once for the program and
// its tools. Free of windows.h.
#pragma once

// The product's name. Every name below that is the product's by its name is
// composed from it; a name that only happens to be spelled alike has its
// own constant, so that changing one leaves the others as they are.
#define MOLVANE_PRODUCT "Molvane"

// The product's own files in the installation folder.
#define MOLVANE_MAIN_PROGRAM_FILE MOLVANE_PRODUCT ".exe"
inline constexpr char MainProgramFile[] = MOLVANE_MAIN_PROGRAM_FILE;
// Named without a folder for WinHelp, which finds it by its own search.
inline constexpr char HelpFile[] = "molvane.hlp";
// The same file as the program group's shortcut names it.
inline constexpr char HelpFileLinkTarget[] = MOLVANE_PRODUCT ".hlp";
// The index files WinHelp makes beside the help file; not in the list.
inline constexpr const char* HelpIndexFiles[] = {"molvane.gid", "molvane.fts"};
// The uninstaller itself, its shell extension, the console manual the
// program group links to, and the texts the completion dialog opens.
inline constexpr char UninstallerFile[] = "Uninstall.exe";
inline constexpr char ShellExtensionFile[] = "xqvext.dll";
inline constexpr char ConsoleManualFile[] = "Xqv.txt";
inline constexpr char LicenceFile[] = "license.txt";
inline constexpr char PriceListFile[] = "order.txt";
// The optional language module and translation file beside the executable.
inline constexpr char LanguageModuleFile[] = "xqvlng.dll";
inline constexpr char TranslationFile[] = "uninstall.lng";
// The empty-archive templates setup makes beside the executable.
inline constexpr char NativeTemplateFile[] = "xqvnew.dat";
inline constexpr char ZipTemplateFile[] = "zipnew.dat";
// The installer's list of what uninstalling deletes.
inline constexpr char UninstallListFile[] = "Uninstall.lst";
// The removal script in the temporary folder.
inline constexpr char RemovalScriptFile[] = "Uninstall_Xqv.Bat";

// The shortcuts. The program group is a folder of the programs folder; the
// main program's link is named by its title and the link extension, on the
// desktop, in the start menu and in the group; every link holds the same
// description.
inline constexpr char ProgramGroupFolder[] = MOLVANE_PRODUCT;
#define MOLVANE_MAIN_LINK_TITLE MOLVANE_PRODUCT
#define MOLVANE_LINK_EXTENSION ".lnk"
inline constexpr char MainLinkTitle[] = MOLVANE_MAIN_LINK_TITLE;
inline constexpr char MainLinkFile[] = MOLVANE_MAIN_LINK_TITLE MOLVANE_LINK_EXTENSION;
inline constexpr char LinkExtension[] = MOLVANE_LINK_EXTENSION;
inline constexpr char LinkDescription[] = MOLVANE_PRODUCT;

// The one-at-a-time claim, a mutex, and the record of the process that holds
// it, a file mapping: kernel objects named below the session's namespace
// where the system has one.
inline constexpr char ClaimMutexName[] = MOLVANE_PRODUCT ".Uninstall.Running";
inline constexpr char ClaimOwnerName[] = MOLVANE_PRODUCT ".Uninstall.Owner";

// The silent switch: after "/setup" a setup without dialogs; alone, the
// uninstall without its question and without any message, as deployment
// tools start uninstallers (the uninstall entry's quiet command).
#define MOLVANE_SILENT_SWITCH "/s"

// The product homepage, opened from the completion dialog.
inline constexpr char HomepageUrl[] = "http://www.molvane.com/";

// Document types below HKEY_CLASSES_ROOT. Macros as well, for the keys put
// together from them.
#define MOLVANE_ARCHIVE_TYPE MOLVANE_PRODUCT
#define MOLVANE_ZIP_TYPE MOLVANE_PRODUCT ".ZIP"
#define MOLVANE_RECOVERY_TYPE MOLVANE_PRODUCT ".REV"
inline constexpr char ArchiveDocType[] = MOLVANE_ARCHIVE_TYPE;
inline constexpr char ZipDocType[] = MOLVANE_ZIP_TYPE;
inline constexpr char RecoveryDocType[] = MOLVANE_RECOVERY_TYPE;

// The shell extension's names: the handler's name below the shell's shared
// types, the default value of its class key and its entry in the list of
// approved extensions.
inline constexpr char ShellHandlerName[] = MOLVANE_PRODUCT;
inline constexpr char ShellExtensionClassName[] = MOLVANE_PRODUCT;
inline constexpr char ShellExtensionApprovedName[] = MOLVANE_PRODUCT " shell extension";

// Below HKEY_CURRENT_USER: the settings key, which holds the stored choices
// and the records of the previous owners.
inline constexpr char SettingsKeyName[] = "Software\\" MOLVANE_PRODUCT;

// Below HKEY_LOCAL_MACHINE; written, read and deleted with these spellings.
// Byte-aligned: arrays this long would otherwise be padded to 32 bytes.
alignas(1) inline constexpr char AppPathKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" MOLVANE_MAIN_PROGRAM_FILE;
alignas(1) inline constexpr char UninstallEntryKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" MOLVANE_PRODUCT " archiver";

// Context numbers of the help file's topics.
enum HelpTopic : unsigned { SetupHelpTopic = 268, ContextItemsHelpTopic = 310 };
