// Control and string ids shared by the resources and the program; each
// number is written here and nowhere else.
#pragma once

/* The messages of the string table, one line each: its name and its id.
   A language's text header gives each its text as TXT_<name>; strings.rc
   makes the table from this list, and the program sees the names as an
   enum. Every line ends with a backslash, so a message added is one line
   added. */
#define MESSAGES(X)                \
    X(IDS_DISPLAY_NAME, 5101)      \
    X(IDS_HELP_TITLE, 5102)        \
    X(IDS_MANUAL_TITLE, 5103)      \
    X(IDS_UNINSTALL_CAPTION, 5104) \
    X(IDS_UNINSTALL_DONE, 5105)    \
    X(IDS_DELETE_BY_HAND, 5106)    \
    X(IDS_CONFIRM, 5107)           \
    X(IDS_NO_LIST, 5108)           \
    X(IDS_NATIVE_TYPE, 5109)       \
    X(IDS_ZIP_TYPE, 5110)          \
    X(IDS_RECOVERY_TYPE, 5111)     \
    X(IDS_ALREADY_RUNNING, 5112)   \
    X(IDS_NO_SETUP_DIALOG, 5113)   \
    X(IDS_UNUSABLE_FOLDER, 5114)   \
    X(IDS_PUBLISHER, 5115)         \
    /* end of the list */

#ifndef RC_INVOKED
#define MESSAGE_ENUMERATOR(name, id) name = id,
enum MessageId { MESSAGES(MESSAGE_ENUMERATOR) };
#undef MESSAGE_ENUMERATOR
#endif

#define IDC_HELP_BUTTON 9

/* SETUPDLG. The archive types' check boxes, each named in its row
   (ArchiveTypes, integration/options.h). */
#define IDC_XQV 5101
#define IDC_ZIP 5102
#define IDC_CAB 5103
#define IDC_ARJ 5104
#define IDC_LZH 5105
#define IDC_ACE 5106
#define IDC_TAR 5107
#define IDC_GZIP 5108
#define IDC_UUE 5109
#define IDC_BZ2 5110
#define IDC_JAR 5111
#define IDC_ISO 5112
/* The shortcut and shell boxes follow each other in the order of their
   flags, from FlagDesktop on (integration/options.h). */
#define IDC_DESKTOP 5113
#define IDC_STARTMENU (IDC_DESKTOP + 1)
#define IDC_PROGRAMS (IDC_DESKTOP + 2)
#define IDC_SHELLEXT (IDC_DESKTOP + 3)
#define IDC_CASCADED (IDC_DESKTOP + 4)
#define IDC_MENUICONS (IDC_DESKTOP + 5)
#define IDC_SELECT_ALL 5119
#define IDC_EXPLANATION 5120
#define IDC_CONTEXT_ITEMS 5121

/* CONTEXTITEMS: the menu items' boxes follow each other in the order of
   their names (app/context_items_dialog.cpp). */
#define IDC_MENU_ITEM_FIRST 101
#define IDC_MENU_ITEM(n) (IDC_MENU_ITEM_FIRST + (n))

/* DONEDLG */
#define IDC_FOLDER 5101
#define IDC_RUN 5102
#define IDC_READ_HELP 5103
#define IDC_LICENSE 5104
#define IDC_PRICES 5105
#define IDC_HOMEPAGE 5106
#define IDC_BANNER 5107
#define IDC_MORE_1 5108
#define IDC_MORE_2 5109
