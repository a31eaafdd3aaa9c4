// Resource ids of setup and its uninstaller: templates, pictures and the controls
// of the templates. The templates, the pages and the tests all use these names.
#pragma once

#define IDI_SETUP 107
#define IDB_SIDE_IMAGE 134

#define IDD_EXIT_SETUP 129
#define IDD_WELCOME 130
#define IDD_LICENSE 131
#define IDD_README 135
#define IDD_TARGET_DIR 136
#define IDD_PROGRAM_GROUP 137
#define IDD_START 138
#define IDD_FINISH 139
#define IDD_USER_INFO 143
#define IDD_PROCESS 144
#define IDD_LANGUAGE 145
#define IDD_REINSTALL 159
#define IDD_UNINSTALL 160

// Buttons. Cancel, and the license page's Yes and No, are the system's
// IDCANCEL (2), IDYES (6) and IDNO (7).
#define IDC_BACK 1000
#define IDC_NEXT 1003
#define IDC_BROWSE 1006
#define IDC_FINISH 1018
#define IDC_RESUME 1000
#define IDC_EXIT 1001
#define IDC_REINSTALL_CANCEL 1056
#define IDC_REINSTALL_YES 1059
#define IDC_REINSTALL_NO 1060

// Texts of the pages, named after the language file's keys Static1..Static7.
#define IDC_STATIC1 1009
#define IDC_STATIC2 1010
#define IDC_STATIC3 1011
#define IDC_STATIC4 1012
#define IDC_STATIC5 1013
#define IDC_STATIC7 1015

// The one edit of a page: the license, readme and summary text boxes, the
// target folder, the program group and the user's name share the id.
#define IDC_TEXT_BOX 1005
#define IDC_FOLDER 1005
#define IDC_GROUP 1005
#define IDC_USER_NAME 1005
#define IDC_USER_COMPANY 1030
#define IDC_USER_EMAIL 1031

// Lists, check boxes, the required and available disk space, progress.
#define IDC_LANGUAGE_LIST 1017
#define IDC_GROUP_LIST 1017
#define IDC_VIEW_README 1020
#define IDC_RUN_APPLICATION 1021
#define IDC_PROGRESS 1032
#define IDC_STATUS 1033
#define IDC_REQUIRED_SPACE 1037
#define IDC_AVAILABLE_SPACE 1038
#define IDC_SIDE_IMAGE 1040
