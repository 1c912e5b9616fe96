# Fails when a window's header (frm*.h) is included by a file other than its own .cpp, the application's top (src/app) and
# the program that takes the guide's screenshots:
# a window says what happened, and only the flow knows which window comes next.
cmake_minimum_required(VERSION 3.22)
# Usage: cmake -DSOURCE_DIR=<project root> -P CheckWindowIncludes.cmake        (src and tools)
#    or: cmake -DSOURCES_FILE=<file with one source path per line> -P CheckWindowIncludes.cmake
if(SOURCES_FILE)
    file(STRINGS "${SOURCES_FILE}" sources)
else()
    file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/tools/*.cpp"
         "${SOURCE_DIR}/tools/*.h")
endif()
# The application's top (src/app) knows every window.
set(offences "")
foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|h)$" OR NOT EXISTS "${source}")
        continue()
    endif()
    get_filename_component(name "${source}" NAME)
    get_filename_component(dir "${source}" DIRECTORY)
    get_filename_component(stem "${source}" NAME_WE)
    if(dir MATCHES "/src/app$")
        continue()
    endif()
    # The guide's screenshots are taken by driving every window, as a user would.
    if(name STREQUAL "Screenshots.cpp" AND dir MATCHES "/tools/screenshots$")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
        get_filename_component(headerName "${header}" NAME)
        if(NOT headerName MATCHES "^frm[A-Za-z0-9_]*\\.h$")
            continue()
        endif()
        # A window's own .cpp includes its header.
        if(headerName STREQUAL "${stem}.h" AND name MATCHES "\\.cpp$")
            continue()
        endif()
        string(STRIP "${line}" shown)
        string(APPEND offences "  ${source}: ${shown}\n")
    endforeach()
endforeach()
if(offences)
    message(FATAL_ERROR "A window's header belongs to its own .cpp, the application's top (src/app); "
                        "these files include one:\n${offences}")
endif()
list(LENGTH sources count)
message(STATUS "Checked the window includes of ${count} files")
