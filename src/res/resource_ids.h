// Control and string ids shared by the resources and the program.
#pragma once

#define IDS_DISPLAY_NAME 5101
#define IDS_HELP_TITLE 5102
#define IDS_MANUAL_TITLE 5103
#define IDS_UNINSTALL_CAPTION 5104
#define IDS_UNINSTALL_DONE 5105
#define IDS_DELETE_BY_HAND 5106
#define IDS_CONFIRM 5107
#define IDS_NO_LIST 5108
#define IDS_NATIVE_TYPE 5109
#define IDS_ZIP_TYPE 5110
#define IDS_RECOVERY_TYPE 5111
#define IDS_ALREADY_RUNNING 5112
#define IDS_NO_SETUP_DIALOG 5113

#define IDC_HELP_BUTTON 9

/* SETUPDLG; the archive types' check boxes are named by their rows
   (ArchiveTypes, integration/options.h). */
#define IDC_DESKTOP 5113 /* 5113..5118: flags 20..25 */
#define IDC_STARTMENU 5114
#define IDC_PROGRAMS 5115
#define IDC_SHELLEXT 5116
#define IDC_CASCADED 5117
#define IDC_MENUICONS 5118
#define IDC_SELECT_ALL 5119
#define IDC_EXPLANATION 5120
#define IDC_CONTEXT_ITEMS 5121

/* CONTEXTITEMS: 101..109 */
#define IDC_MENU_ITEM_FIRST 101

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
