// The names of the product's files, registry keys, document types and help
// topics, spelled once for the program and its tools. Free of windows.h.
#pragma once

// The product's own files in the installation folder.
inline constexpr char MainProgramFile[] = "Molvane.exe";
// Named without a folder for WinHelp, which finds it by its own search.
inline constexpr char HelpFile[] = "molvane.hlp";
// The same file as the program group's shortcut names it.
inline constexpr char HelpFileLinkTarget[] = "Molvane.hlp";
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

// The product homepage, opened from the completion dialog.
inline constexpr char HomepageUrl[] = "http://www.molvane.com/";

// Document types below HKEY_CLASSES_ROOT. Macros as well, for the keys put
// together from them.
#define MOLVANE_ARCHIVE_TYPE "Molvane"
#define MOLVANE_ZIP_TYPE "Molvane.ZIP"
#define MOLVANE_RECOVERY_TYPE "Molvane.REV"
inline constexpr char ArchiveDocType[] = MOLVANE_ARCHIVE_TYPE;
inline constexpr char ZipDocType[] = MOLVANE_ZIP_TYPE;
inline constexpr char RecoveryDocType[] = MOLVANE_RECOVERY_TYPE;

// Below HKEY_LOCAL_MACHINE; written, read and deleted with these spellings.
// Byte-aligned: arrays this long would otherwise be padded to 32 bytes.
alignas(1) inline constexpr char AppPathKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Molvane.exe";
alignas(1) inline constexpr char UninstallEntryKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Molvane archiver";

// Context numbers of the help file's topics.
enum HelpTopic : unsigned { SetupHelpTopic = 268, ContextItemsHelpTopic = 310 };
