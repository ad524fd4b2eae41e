; The per-user installer of the Windows build, made on Linux with makensis by
; packaging/windows/make-installer.sh from the portable package's folder:
;   makensis -DVERSION=x.y.z -DPACKAGE=<folder> -DLISTS=<folder> -DOUTFILE=<setup.exe>
; LISTS holds the three lists written from that folder's files: what is
; copied (install.nsh), what the uninstaller removes (uninstall.nsh) and the
; names checked for in a folder of someone else's (own-files.nsh).
; It installs for the current user only, without asking for an administrator,
; and associates no file type. History and settings are the program's own
; (%LOCALAPPDATA%\Dustora and HKCU\Software\Dustora): an upgrade keeps them,
; and the uninstaller removes them only when asked (an unchecked option, or
; /PURGE with /S).

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
; A test's throwaway build may pass -DCOMPRESSOR=zlib, which is much faster.
!ifndef COMPRESSOR
    !define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Dustora"
!define PUBLISHER "korvanth"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; Where QSettings keeps the program's settings (organisation and program are
; both "Dustora"), and the history's folder and files.
!define SETTINGS_KEY "Software\${PRODUCT}"
!define DATA_FOLDER "$LOCALAPPDATA\${PRODUCT}"
; Exit codes of a run that stopped because of what it found (NSIS itself
; uses 1 for a user's cancel and 2 for an abort): the installer's are named in
; the winget manifest.
!define EXIT_IN_USE 3
!define EXIT_NO_SPACE 4
!define EXIT_NAME_TAKEN 5
!define EXIT_OLD_STAYS 6
!define EXIT_WRITE_FAILED 7

Name "${PRODUCT}"
Caption "$(CaptionText)"
UninstallCaption "$(UnCaptionText)"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT License"

!define MUI_ICON "${PACKAGE}/assets/icon.ico"
!define MUI_UNICON "${PACKAGE}/assets/icon.ico"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "$(WelcomeTitle)"
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryText)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDirectory
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dustora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunText)"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UnConfirmText)"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(UnComponentsText)"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one shown when the system's is neither.
!insertmacro MUI_LANGUAGE "Arabic"
!insertmacro MUI_LANGUAGE "English"

; The Arabic texts are laid out right to left by the pages (Unicode's bidi
; rules put a full stop after the Latin name at the sentence's left end there).
; A text that starts with the name begins with a right-to-left mark, so that a
; place that takes the direction from the first letter (a message box's
; caption, a list of the system's) does not lay it out left to right with the
; full stop beside the name.
!define RLM "‏"
; A left-to-right mark after a drive keeps its colon to its right: "C:".
!define LRM "‎"
LangString CaptionText ${LANG_ARABIC} "تثبيت ${PRODUCT}"
LangString CaptionText ${LANG_ENGLISH} "${PRODUCT} Setup"
LangString UnCaptionText ${LANG_ARABIC} "ازالة ${PRODUCT}"
LangString UnCaptionText ${LANG_ENGLISH} "${PRODUCT} Uninstall"
LangString WelcomeTitle ${LANG_ARABIC} "تثبيت ${PRODUCT} ${VERSION}"
LangString WelcomeTitle ${LANG_ENGLISH} "Install ${PRODUCT} ${VERSION}"
LangString WelcomeText ${LANG_ARABIC} "سيثبت هذا المعالج ${PRODUCT} ${VERSION} لك وحدك، ولا يطلب صلاحيات المدير.$\r$\n$\r$\nاذا كان ${PRODUCT} مثبتا من قبل فسيحل هذا الاصدار محله، وتبقى اعداداتك وسجل فحوصك كما هي.$\r$\n$\r$\n$_CLICK"
LangString WelcomeText ${LANG_ENGLISH} "This wizard installs ${PRODUCT} ${VERSION} for you alone; it does not ask for an administrator.$\r$\n$\r$\nIf ${PRODUCT} is already installed, this version replaces it and your settings and scan history stay as they are.$\r$\n$\r$\n$_CLICK"
LangString DirectoryText ${LANG_ARABIC} "سيثبت ${PRODUCT} في المجلد التالي. لاختيار مجلد اخر اضغط استعراض. $_CLICK"
LangString DirectoryText ${LANG_ENGLISH} "${PRODUCT} will be installed in the following folder. To choose another folder, click Browse. $_CLICK"
LangString FinishTitle ${LANG_ARABIC} "اكتمل تثبيت ${PRODUCT} ${VERSION}"
LangString FinishTitle ${LANG_ENGLISH} "${PRODUCT} ${VERSION} is installed"
LangString FinishText ${LANG_ARABIC} "ستجد ${PRODUCT} في قائمة ابدأ، وتزيله من التطبيقات المثبتة في الاعدادات.$\r$\n$\r$\nاضغط انهاء لاغلاق المعالج."
LangString FinishText ${LANG_ENGLISH} "${PRODUCT} is in the Start menu; remove it from the installed apps in Settings.$\r$\n$\r$\nClick Finish to close this wizard."
LangString RunText ${LANG_ARABIC} "شغل ${PRODUCT} الان"
LangString RunText ${LANG_ENGLISH} "Start ${PRODUCT} now"
LangString ShortcutComment ${LANG_ARABIC} "اعرف ما يملأ اقراصك ووفر مساحتها بأمان"
LangString ShortcutComment ${LANG_ENGLISH} "See what fills your disks and free space safely"
LangString OtherFilesText ${LANG_ARABIC} "المجلد $INSTDIR فيه ملفات اخرى.$\r$\n$\r$\nستوضع ملفات ${PRODUCT} بجانبها، وعند ازالته تزال ملفاته وحدها. هل تريد التثبيت هنا؟"
LangString OtherFilesText ${LANG_ENGLISH} "The folder $INSTDIR holds other files.$\r$\n$\r$\n${PRODUCT}'s files will be put beside them, and removing ${PRODUCT} removes only its own files. Install here?"
LangString SameNameText ${LANG_ARABIC} "في المجلد $INSTDIR ملف ليس من ${PRODUCT} باسم احد ملفاته:$\r$\n$R9$\r$\n$\r$\nاختر مجلدا اخر، فالتثبيت هنا سيكتب فوقه."
LangString SameNameText ${LANG_ENGLISH} "The folder $INSTDIR holds a file that is not ${PRODUCT}'s under the name of one of its files:$\r$\n$R9$\r$\n$\r$\nChoose another folder: installing here would overwrite it."
LangString RunningText ${LANG_ARABIC} "${RLM}${PRODUCT} يعمل من المجلد $R9، او ان ملفاته لا يمكن الكتابة فوقها.$\r$\n$\r$\nاغلق البرنامج ثم اضغط اعادة المحاولة."
LangString RunningText ${LANG_ENGLISH} "${PRODUCT} is running from the folder $R9, or its files cannot be written.$\r$\n$\r$\nClose it, then click Retry."
LangString NoSpaceText ${LANG_ARABIC} "لا تكفي المساحة في $R8${LRM} لتثبيت ${PRODUCT}: يلزم $R9 كيلوبايت والمتاح $R7 كيلوبايت.$\r$\n$\r$\nلم يتغير شيء. وفر مساحة او اختر مجلدا اخر."
LangString NoSpaceText ${LANG_ENGLISH} "There is not enough space on $R8 for ${PRODUCT}: it needs $R9 KB and $R7 KB are free.$\r$\n$\r$\nNothing was changed. Free some space or choose another folder."
LangString WriteFailedText ${LANG_ARABIC} "تعذرت كتابة ملفات ${PRODUCT} في $INSTDIR (قد يكون القرص امتلأ).$\r$\n$\r$\nازيلت الملفات التي كتبت، ولم يمس شيء من ملفاتك."
LangString WriteFailedText ${LANG_ENGLISH} "${PRODUCT}'s files could not be written in $INSTDIR (the disk may be full).$\r$\n$\r$\nThe files written were removed; nothing of yours was touched."
LangString OldRemovalText ${LANG_ARABIC} "تعذرت ازالة الاصدار السابق من $R9 (رمز $R8).$\r$\n$\r$\nاغلق ${PRODUCT} ثم شغل التثبيت من جديد."
LangString OldRemovalText ${LANG_ENGLISH} "The previous version could not be removed from $R9 (code $R8).$\r$\n$\r$\nClose ${PRODUCT} and run the installer again."
LangString UnConfirmText ${LANG_ARABIC} "ستزال ملفات ${PRODUCT} من المجلد التالي، ومعها اختصاره في قائمة ابدأ. $_CLICK"
LangString UnConfirmText ${LANG_ENGLISH} "${PRODUCT}'s files will be removed from the following folder, with its Start menu shortcut. $_CLICK"
LangString UnComponentsText ${LANG_ARABIC} "ملفات البرنامج تزال دائما. سجل الفحوص والاعدادات يبقيان ما لم تختر ازالتهما."
LangString UnComponentsText ${LANG_ENGLISH} "The program's files are always removed. Your scan history and settings stay unless you choose to remove them."
LangString UnProgramSection ${LANG_ARABIC} "ملفات البرنامج"
LangString UnProgramSection ${LANG_ENGLISH} "Program files"
LangString UnDataSection ${LANG_ARABIC} "سجل الفحوص والاعدادات"
LangString UnDataSection ${LANG_ENGLISH} "Scan history and settings"
LangString NotHereText ${LANG_ARABIC} "${RLM}${PRODUCT} ليس مثبتا في المجلد $INSTDIR، فلن يزال منه شيء."
LangString NotHereText ${LANG_ENGLISH} "${PRODUCT} is not installed in the folder $INSTDIR, so nothing is removed from it."

; Sets $R9 to the first of the package's files already in $INSTDIR.
!macro OwnFile PATH
    ${If} $R9 == ""
    ${AndIf} ${FileExists} "$INSTDIR\${PATH}"
        StrCpy $R9 "${PATH}"
    ${EndIf}
!macroend

Var PreviousFolder

; The folder of the installed version, when it still holds its uninstaller.
Function FindPrevious
    ReadRegStr $PreviousFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${IfNot} ${FileExists} "$PreviousFolder\uninstall.exe"
        StrCpy $PreviousFolder ""
    ${EndIf}
FunctionEnd

; Sets $R9 to "" when the programs in folder $0 can be replaced, else to the
; folder: Windows refuses to open a running program's file for writing.
Function FindRunning
    StrCpy $R9 ""
    ${If} $0 != ""
        ${ForEach} $1 0 1 + 1
            ${If} $1 == 0
                StrCpy $2 "$0\dustora.exe"
            ${Else}
                StrCpy $2 "$0\dustora-cli.exe"
            ${EndIf}
            ${If} ${FileExists} $2
                ClearErrors
                FileOpen $3 $2 a
                ${If} ${Errors}
                    StrCpy $R9 $0
                ${Else}
                    FileClose $3
                ${EndIf}
            ${EndIf}
        ${Next}
    ${EndIf}
FunctionEnd

; Asks to close the program while it runs from the install folder or the
; previous one; returns with $R9 set when the user gave up (or in silent mode).
Function WaitUntilClosed
    ${Do}
        StrCpy $0 $INSTDIR
        Call FindRunning
        ${If} $R9 == ""
            StrCpy $0 $PreviousFolder
            Call FindRunning
        ${EndIf}
        ${If} $R9 == ""
            Return
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RunningText)" /SD IDCANCEL IDRETRY retry
        Return
        retry:
    ${Loop}
FunctionEnd

; Sets $R9 to a file of the package already in a folder that is not the
; installed version's: installing would overwrite someone else's file.
Function FindSameName
    StrCpy $R9 ""
    ${If} $INSTDIR != $PreviousFolder
        !include "${LISTS}/own-files.nsh"
        !insertmacro OwnFile "uninstall.exe"
    ${EndIf}
FunctionEnd

Function LeaveDirectory
    Call FindPrevious
    Call FindSameName
    ${If} $R9 != ""
        MessageBox MB_OK|MB_ICONSTOP "$(SameNameText)"
        Abort
    ${EndIf}
    ${If} $INSTDIR != $PreviousFolder
        ${DirState} $INSTDIR $0
        ${If} $0 == 1
            MessageBox MB_YESNO|MB_ICONQUESTION "$(OtherFilesText)" IDYES +2
            Abort
        ${EndIf}
    ${EndIf}
    Call WaitUntilClosed
    ${If} $R9 != ""
        Abort
    ${EndIf}
FunctionEnd

; Ends the run with an exit code after a message (not shown with /S).
!macro Refuse TEXT CODE
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    SetErrorLevel ${CODE}
    Quit
!macroend

Section "-Program"
    Call FindPrevious
    Call FindSameName
    ${If} $R9 != ""
        !insertmacro Refuse "$(SameNameText)" ${EXIT_NAME_TAKEN}
    ${EndIf}
    Call WaitUntilClosed
    ${If} $R9 != ""
        SetErrorLevel ${EXIT_IN_USE}
        Quit
    ${EndIf}
    ; Room for the new files, counted as if the old ones stayed: nothing is
    ; removed before the new version is sure to fit.
    SectionGetSize 0 $R9
    ${GetRoot} $INSTDIR $R8
    ${DriveSpace} "$R8\" "/D=F /S=K" $R7
    ${If} $R7 < $R9
        !insertmacro Refuse "$(NoSpaceText)" ${EXIT_NO_SPACE}
    ${EndIf}
    ; The previous version's own uninstaller removes its files, so a file it
    ; had and this version lacks goes too; history and settings stay.
    ${If} $PreviousFolder != ""
        ClearErrors
        ExecWait '"$PreviousFolder\uninstall.exe" /S _?=$PreviousFolder' $R8
        ${If} ${Errors}
        ${OrIf} $R8 != 0
            StrCpy $R9 $PreviousFolder
            !insertmacro Refuse "$(OldRemovalText)" ${EXIT_OLD_STAYS}
        ${EndIf}
        Delete "$PreviousFolder\uninstall.exe"
        RMDir $PreviousFolder
    ${EndIf}

    ClearErrors
    !include "${LISTS}/install.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ${If} ${Errors}
        !include "${LISTS}/uninstall.nsh"
        Delete "$INSTDIR\uninstall.exe"
        RMDir $INSTDIR
        !insertmacro Refuse "$(WriteFailedText)" ${EXIT_WRITE_FAILED}
    ${EndIf}
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\dustora.exe" "" "$INSTDIR\dustora.exe" 0 \
        SW_SHOWNORMAL "" "$(ShortcutComment)"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dustora.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize 0 $R9
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R9
SectionEnd

Section "-un.$(UnProgramSection)"
    !include "${LISTS}/uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir $INSTDIR
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; The history (history.sqlite, its journals and copies set aside as damaged)
; and the settings; anything else in the data folder is not the program's.
Section /o "un.$(UnDataSection)" UnData
    Delete "${DATA_FOLDER}\history.sqlite*"
    RMDir "${DATA_FOLDER}"
    DeleteRegKey HKCU "${SETTINGS_KEY}\${PRODUCT}"
    DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
SectionEnd

Function un.onInit
    ; Only the installed copy acts: one copied elsewhere (or started in a
    ; folder of someone else's) would delete files that merely share a name.
    ; (The uninstaller then ends with exit code 0 whatever its error level.)
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
        ${IfNot} ${FileExists} "$INSTDIR\dustora.exe"
            StrCpy $0 "elsewhere"
        ${EndIf}
    ${EndIf}
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
        MessageBox MB_OK|MB_ICONSTOP "$(NotHereText)" /SD IDOK
        Abort
    ${EndIf}
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PURGE" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnData}
    ${EndIf}
FunctionEnd
