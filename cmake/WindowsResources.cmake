# dustora_windows_resources(target description [ICON file]): gives a Windows
# program its manifest (long paths, UTF-8, name and version), its version
# resource and, when named, its icon.
function(dustora_windows_resources target description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
    set(RC_NAME ${target})
    set(RC_FILENAME ${target}.exe)
    set(RC_DESCRIPTION ${description})
    set(RC_MANIFEST ${PROJECT_BINARY_DIR}/dustora.manifest)
    set(RC_ICON "")
    if(arg_ICON)
        # Qt takes IDI_ICON1 as the default icon of the program's windows.
        set(RC_ICON "IDI_ICON1 ICON \"${arg_ICON}\"")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/dustora.manifest.in ${RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/resources.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
