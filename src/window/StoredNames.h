#pragma once
// The names of the main window's and the About box's objects, which are
// stored or shown and so never follow a rename in the code.
//
// The settings store writes each control's state as a value named after
// the control, under a key named after the chain of containers it sits in
// ("Form1", "Form1.Dock971.Toolbar971"); the recent files live under
// "Form1_MRU". A renamed control or container would lose every user's
// stored settings. The other names are the design's own, by which its
// handlers (<objectName><Event>), the log and the end-to-end scripts know
// the objects. A test builds the windows and finds each name here in its
// place, so a rename fails it.
//
// A path is the chain of object names from the window down; "*" stands for
// objects in between that carry no stored name (a menu's bar, a layout).
struct StoredName {
    const char* path;
    const char* why;
};

inline constexpr StoredName kMainWindowNames[] = {
    {"Form1", "settings key of the window, its placement (_Top, _Left, _Height, _Width) and Form1_MRU"},
    {"Form1/Dock971", "settings key Form1.Dock971.Toolbar971"},
    {"Form1/Dock971/Toolbar971", "settings key Form1.Dock971.Toolbar971"},
    {"Form1/Dock971/Toolbar971/chkStayOnTop", "stored value chkStayOnTop"},
    {"Form1/ssImportDir", "stored value ssImportDir (the import folder)"},
    {"Form1/lvMain", "the list; handlers lvMainMouseDown, lvMainEdited, lvMainChange"},
    {"Form1/StatusBar1", "the status bar"},
    {"Form1/MainMenu1", "the menu bar"},
    {"Form1/*/File1/New1", "handler New1Click"},
    {"Form1/*/File1/Open1", "handler Open1Click"},
    {"Form1/*/File1/Save1", "handler Save1Click"},
    {"Form1/*/File1/Saveas1", "handler Saveas1Click"},
    {"Form1/*/File1/Import1", "handler Import1Click"},
    {"Form1/*/File1/Print1", "handler Print1Click"},
    {"Form1/*/File1/Exit2", "handler Exit1Click"},
    {"Form1/*/Edit1/Insertitem1", "handler Insertitem1Click"},
    {"Form1/*/Edit1/Deleteitem1", "handler Deleteitem1Click"},
    {"Form1/*/Edit1/Change1", "handler Change1Click"},
    {"Form1/*/Edit1/Undo1", "handler Undo1Click"},
    {"Form1/*/Edit1/Redo1", "handler Redo1Click"},
    {"Form1/*/View1/AlphaSort", "handler AlphaSortClick"},
    {"Form1/*/View1/SortByUnChecked", "handler SortByUnCheckedClick"},
    {"Form1/*/View1/SortByChecked", "handler SortByCheckedClick"},
    {"Form1/*/View1/Font1", "handler Font1Click"},
    {"Form1/*/Tools1/UncheckAll1", "handler UncheckAll1Click"},
    {"Form1/*/Help1/Viewhelp1", "handler Viewhelp1Click"},
    {"Form1/*/Help1/About1", "handler About1Click"},
    {"Form1/PopupMenu1", "the list's context menu; handler PopupMenu1Popup"},
    {"Form1/DebugLog1", "the log"},
    {"Form1/FormSettings1", "the settings store"},
    {"Form1/dfsMRUFileList1", "the recent-file list"},
    {"Form1/tmrRefresh", "handler tmrRefreshTimer"},
    {"Form1/fmrStayOnTopUpdate", "handler fmrStayOnTopUpdateTimer"},
    {"Form1/Dock971/Toolbar971/btnSortByAlpha", "handler btnSortByAlphaClick"},
    {"Form1/Dock971/Toolbar971/btnSortByUnChecked", "handler btnSortByUnCheckedClick"},
    {"Form1/Dock971/Toolbar971/btnSortByChecked", "handler btnSortByCheckedClick"},
};

inline constexpr StoredName kAboutBoxNames[] = {
    {"frmAbout", "the About box; its button logs \"<caption> (btnOk) clicked\""},
    {"frmAbout/btnOk", "named in the log line of its click"},
    {"frmAbout/VersionLabel1", "the version label"},
};
