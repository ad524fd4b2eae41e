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
!define MUI_ABORTWARNING_TEXT "$(AbortWarning)"
!define MUI_UNABORTWARNING
!define MUI_UNABORTWARNING_TEXT "$(UnAbortWarning)"

!define MUI_WELCOMEPAGE_TITLE "$(WelcomeTitle)"
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "$(DirTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(DirSub)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryText)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDirectory
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "$(InstTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(InstSub)"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$(InstDoneTitle)"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$(InstDoneSub)"
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "$(InstAbortTitle)"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "$(InstAbortSub)"
!insertmacro MUI_PAGE_INSTFILES
; The page leaves these two defined, unlike the others it takes.
!undef MUI_INSTFILESPAGE_ABORTHEADER_TEXT
!undef MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$(FinishText)"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dustora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "$(RunText)"
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_TEXT "$(UnConfirmTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(UnConfirmSub)"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UnConfirmText)"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_PAGE_HEADER_TEXT "$(UnComponentsTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(UnComponentsSub)"
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(UnComponentsText)"
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "$(UnComponentsList)"
!insertmacro MUI_UNPAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "$(UnInstTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(UnInstSub)"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$(UnDoneTitle)"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$(UnDoneSub)"
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "$(UnAbortTitle)"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "$(UnAbortSub)"
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one shown when the system's is neither.
!insertmacro MUI_LANGUAGE "Arabic"
!insertmacro MUI_LANGUAGE "English"

; Each Arabic paragraph is a right-to-left isolate: where a control lays its
; text out left to right (Wine's do), the stock strings come out with the
; full stop beside the Latin name and the words around it out of order. The
; page headers and questions the language file gives are replaced for that.
; (Not the caption, a shortcut's comment or a list's item: the system shows
; those, and a few words without punctuation need no isolate.)
!define RLI "⁧"
!define PDI "⁩"
; A left-to-right mark after a drive keeps its colon to its right: "C:".
!define LRM "‎"
LangString DirTitle ${LANG_ARABIC} "${RLI}اختر مجلد التثبيت${PDI}"
LangString DirTitle ${LANG_ENGLISH} "Choose the install folder"
LangString DirSub ${LANG_ARABIC} "${RLI}اختر المجلد الذي يثبت فيه ${PRODUCT}.${PDI}"
LangString DirSub ${LANG_ENGLISH} "Choose the folder to install ${PRODUCT} in."
LangString InstTitle ${LANG_ARABIC} "${RLI}جار التثبيت${PDI}"
LangString InstTitle ${LANG_ENGLISH} "Installing"
LangString InstSub ${LANG_ARABIC} "${RLI}انتظر حتى يثبت ${PRODUCT}.${PDI}"
LangString InstSub ${LANG_ENGLISH} "Please wait while ${PRODUCT} is installed."
LangString InstDoneTitle ${LANG_ARABIC} "${RLI}اكتمل التثبيت${PDI}"
LangString InstDoneTitle ${LANG_ENGLISH} "Installation complete"
LangString InstDoneSub ${LANG_ARABIC} "${RLI}ثبت ${PRODUCT} بنجاح.${PDI}"
LangString InstDoneSub ${LANG_ENGLISH} "${PRODUCT} was installed."
LangString InstAbortTitle ${LANG_ARABIC} "${RLI}لم يكتمل التثبيت${PDI}"
LangString InstAbortTitle ${LANG_ENGLISH} "Installation stopped"
LangString InstAbortSub ${LANG_ARABIC} "${RLI}توقف التثبيت قبل ان يكتمل.${PDI}"
LangString InstAbortSub ${LANG_ENGLISH} "The installation stopped before it was complete."
LangString AbortWarning ${LANG_ARABIC} "${RLI}هل تريد انهاء تثبيت ${PRODUCT}؟${PDI}"
LangString AbortWarning ${LANG_ENGLISH} "Do you want to quit the ${PRODUCT} setup?"
LangString UnConfirmTitle ${LANG_ARABIC} "${RLI}ازالة ${PRODUCT}${PDI}"
LangString UnConfirmTitle ${LANG_ENGLISH} "Remove ${PRODUCT}"
LangString UnConfirmSub ${LANG_ARABIC} "${RLI}ازالة ${PRODUCT} من هذا الجهاز.${PDI}"
LangString UnConfirmSub ${LANG_ENGLISH} "Remove ${PRODUCT} from this computer."
LangString UnComponentsTitle ${LANG_ARABIC} "${RLI}ما يزال معه${PDI}"
LangString UnComponentsTitle ${LANG_ENGLISH} "What goes with it"
LangString UnComponentsSub ${LANG_ARABIC} "${RLI}اختر ما يزال مع ${PRODUCT}.${PDI}"
LangString UnComponentsSub ${LANG_ENGLISH} "Choose what is removed with ${PRODUCT}."
LangString UnComponentsList ${LANG_ARABIC} "${RLI}اختر ما يزال:${PDI}"
LangString UnComponentsList ${LANG_ENGLISH} "Choose what is removed:"
LangString UnInstTitle ${LANG_ARABIC} "${RLI}جار الازالة${PDI}"
LangString UnInstTitle ${LANG_ENGLISH} "Removing"
LangString UnInstSub ${LANG_ARABIC} "${RLI}انتظر حتى يزال ${PRODUCT}.${PDI}"
LangString UnInstSub ${LANG_ENGLISH} "Please wait while ${PRODUCT} is removed."
LangString UnDoneTitle ${LANG_ARABIC} "${RLI}اكتملت الازالة${PDI}"
LangString UnDoneTitle ${LANG_ENGLISH} "Removal complete"
LangString UnDoneSub ${LANG_ARABIC} "${RLI}ازيل ${PRODUCT} بنجاح.${PDI}"
LangString UnDoneSub ${LANG_ENGLISH} "${PRODUCT} was removed."
LangString UnAbortTitle ${LANG_ARABIC} "${RLI}لم تكتمل الازالة${PDI}"
LangString UnAbortTitle ${LANG_ENGLISH} "Removal stopped"
LangString UnAbortSub ${LANG_ARABIC} "${RLI}توقفت الازالة قبل ان تكتمل.${PDI}"
LangString UnAbortSub ${LANG_ENGLISH} "The removal stopped before it was complete."
LangString UnAbortWarning ${LANG_ARABIC} "${RLI}هل تريد انهاء ازالة ${PRODUCT}؟${PDI}"
LangString UnAbortWarning ${LANG_ENGLISH} "Do you want to quit removing ${PRODUCT}?"
LangString CaptionText ${LANG_ARABIC} "تثبيت ${PRODUCT}"
LangString CaptionText ${LANG_ENGLISH} "${PRODUCT} Setup"
LangString UnCaptionText ${LANG_ARABIC} "ازالة ${PRODUCT}"
LangString UnCaptionText ${LANG_ENGLISH} "${PRODUCT} Uninstall"
LangString WelcomeTitle ${LANG_ARABIC} "${RLI}تثبيت ${PRODUCT} ${VERSION}${PDI}"
LangString WelcomeTitle ${LANG_ENGLISH} "Install ${PRODUCT} ${VERSION}"
LangString WelcomeText ${LANG_ARABIC} "${RLI}سيثبت هذا المعالج ${PRODUCT} ${VERSION} لك وحدك، ولا يطلب صلاحيات المدير.${PDI}$\r$\n$\r$\n${RLI}اذا كان ${PRODUCT} مثبتا من قبل فسيحل هذا الاصدار محله، وتبقى اعداداتك وسجل فحوصك كما هي.${PDI}$\r$\n$\r$\n${RLI}$_CLICK${PDI}"
LangString WelcomeText ${LANG_ENGLISH} "This wizard installs ${PRODUCT} ${VERSION} for you alone; it does not ask for an administrator.$\r$\n$\r$\nIf ${PRODUCT} is already installed, this version replaces it and your settings and scan history stay as they are.$\r$\n$\r$\n$_CLICK"
LangString DirectoryText ${LANG_ARABIC} "${RLI}سيثبت ${PRODUCT} في المجلد التالي. لاختيار مجلد اخر اضغط استعراض. $_CLICK${PDI}"
LangString DirectoryText ${LANG_ENGLISH} "${PRODUCT} will be installed in the following folder. To choose another folder, click Browse. $_CLICK"
LangString FinishTitle ${LANG_ARABIC} "${RLI}اكتمل تثبيت ${PRODUCT} ${VERSION}${PDI}"
LangString FinishTitle ${LANG_ENGLISH} "${PRODUCT} ${VERSION} is installed"
LangString FinishText ${LANG_ARABIC} "${RLI}ستجد ${PRODUCT} في قائمة ابدأ، وتزيله من التطبيقات المثبتة في الاعدادات.${PDI}$\r$\n$\r$\n${RLI}اضغط انهاء لاغلاق المعالج.${PDI}"
LangString FinishText ${LANG_ENGLISH} "${PRODUCT} is in the Start menu; remove it from the installed apps in Settings.$\r$\n$\r$\nClick Finish to close this wizard."
LangString RunText ${LANG_ARABIC} "${RLI}شغل ${PRODUCT} الان${PDI}"
LangString RunText ${LANG_ENGLISH} "Start ${PRODUCT} now"
LangString ShortcutComment ${LANG_ARABIC} "اعرف ما يملأ اقراصك ووفر مساحتها بأمان"
LangString ShortcutComment ${LANG_ENGLISH} "See what fills your disks and free space safely"
LangString OtherFilesText ${LANG_ARABIC} "${RLI}المجلد $INSTDIR فيه ملفات اخرى.${PDI}$\r$\n$\r$\n${RLI}ستوضع ملفات ${PRODUCT} بجانبها، وعند ازالته تزال ملفاته وحدها. هل تريد التثبيت هنا؟${PDI}"
LangString OtherFilesText ${LANG_ENGLISH} "The folder $INSTDIR holds other files.$\r$\n$\r$\n${PRODUCT}'s files will be put beside them, and removing ${PRODUCT} removes only its own files. Install here?"
LangString SameNameText ${LANG_ARABIC} "${RLI}في المجلد $INSTDIR ملف ليس من ${PRODUCT} باسم احد ملفاته:${PDI}$\r$\n${RLI}$R9${PDI}$\r$\n$\r$\n${RLI}اختر مجلدا اخر، فالتثبيت هنا سيكتب فوقه.${PDI}"
LangString SameNameText ${LANG_ENGLISH} "The folder $INSTDIR holds a file that is not ${PRODUCT}'s under the name of one of its files:$\r$\n$R9$\r$\n$\r$\nChoose another folder: installing here would overwrite it."
LangString RunningText ${LANG_ARABIC} "${RLI}${PRODUCT} يعمل من المجلد $R9، او ان ملفاته لا يمكن الكتابة فوقها.${PDI}$\r$\n$\r$\n${RLI}اغلق البرنامج ثم اضغط اعادة المحاولة.${PDI}"
LangString RunningText ${LANG_ENGLISH} "${PRODUCT} is running from the folder $R9, or its files cannot be written.$\r$\n$\r$\nClose it, then click Retry."
LangString NoSpaceText ${LANG_ARABIC} "${RLI}لا تكفي المساحة في $R8${LRM} لتثبيت ${PRODUCT}: يلزم $R9 كيلوبايت والمتاح $R7 كيلوبايت.${PDI}$\r$\n$\r$\n${RLI}لم يتغير شيء. وفر مساحة او اختر مجلدا اخر.${PDI}"
LangString NoSpaceText ${LANG_ENGLISH} "There is not enough space on $R8 for ${PRODUCT}: it needs $R9 KB and $R7 KB are free.$\r$\n$\r$\nNothing was changed. Free some space or choose another folder."
LangString WriteFailedText ${LANG_ARABIC} "${RLI}تعذرت كتابة ملفات ${PRODUCT} في $INSTDIR (قد يكون القرص امتلأ).${PDI}$\r$\n$\r$\n${RLI}ازيلت الملفات التي كتبت، ولم يمس شيء من ملفاتك.${PDI}"
LangString WriteFailedText ${LANG_ENGLISH} "${PRODUCT}'s files could not be written in $INSTDIR (the disk may be full).$\r$\n$\r$\nThe files written were removed; nothing of yours was touched."
LangString OldRemovalText ${LANG_ARABIC} "${RLI}تعذرت ازالة الاصدار السابق من $R9 (رمز $R8).${PDI}$\r$\n$\r$\n${RLI}اغلق ${PRODUCT} ثم شغل التثبيت من جديد.${PDI}"
LangString OldRemovalText ${LANG_ENGLISH} "The previous version could not be removed from $R9 (code $R8).$\r$\n$\r$\nClose ${PRODUCT} and run the installer again."
LangString UnConfirmText ${LANG_ARABIC} "${RLI}ستزال ملفات ${PRODUCT} من المجلد التالي، ومعها اختصاره في قائمة ابدأ. $_CLICK${PDI}"
LangString UnConfirmText ${LANG_ENGLISH} "${PRODUCT}'s files will be removed from the following folder, with its Start menu shortcut. $_CLICK"
LangString UnComponentsText ${LANG_ARABIC} "${RLI}ملفات البرنامج تزال دائما. سجل الفحوص والاعدادات يبقيان ما لم تختر ازالتهما.${PDI}"
LangString UnComponentsText ${LANG_ENGLISH} "The program's files are always removed. Your scan history and settings stay unless you choose to remove them."
LangString UnProgramSection ${LANG_ARABIC} "ملفات البرنامج"
LangString UnProgramSection ${LANG_ENGLISH} "Program files"
LangString UnDataSection ${LANG_ARABIC} "سجل الفحوص والاعدادات"
LangString UnDataSection ${LANG_ENGLISH} "Scan history and settings"
LangString NotHereText ${LANG_ARABIC} "${RLI}${PRODUCT} ليس مثبتا في المجلد $INSTDIR، فلن يزال منه شيء.${PDI}"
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
