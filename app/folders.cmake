# Holds the folders of app/ to their one-way direction: each folder includes headers of the
# folders below it only. Run as a script: cmake -DAPP=<app folder> -P folders.cmake
# A folder's own headers and, but for accessibility and the field, the rules' and stages'
# headers (which name no folder) are always allowed; accessibility reads nothing but its own
# view interfaces, and the field, which is told what the rules changed and never calls them,
# only the element model and the stage's read-only view.
# The desktop's own libraries (X11 and xcb, Wayland, Qt's platform headers, the sound
# library's declarations) are included by the desktop's sources alone, fontconfig by the
# look's: no header shows them, and the game's code never sees them.
cmake_minimum_required(VERSION 3.25)

set(below_loop "")
set(below_look "")
set(below_desktop look)
set(below_field loop desktop look)
set(below_accessibility "")
set(below_window field loop accessibility desktop look)
set(below_navigation window field loop desktop)

set(field_rules element.h sprite.h colour.h gameconstants.h stagedefinition.h stageview.h)

set(desktop_libraries "^<(xcb|X11|qpa)/|^<wayland|canberraapi\\.h\"$")
set(font_library "^<fontconfig/")

set(broken "")
foreach(folder loop look desktop field accessibility window navigation)
    file(GLOB sources RELATIVE ${APP}/${folder} ${APP}/${folder}/*.h ${APP}/${folder}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${APP}/${folder}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"<]*([\"<][^\">]*[\">]).*$" "\\1" named "${line}")
            set(inside "")
            if(source MATCHES "\\.cpp$")
                set(inside ${folder})
            endif()
            if((named MATCHES "${desktop_libraries}" AND NOT inside STREQUAL "desktop")
                OR (named MATCHES "${font_library}" AND NOT inside STREQUAL "look"))
                list(APPEND broken "${folder}/${source}: #include ${named}")
                continue()
            endif()
            if(named MATCHES "^<")
                continue()
            endif()
            string(REGEX REPLACE "^\"(.*)\"$" "\\1" header "${named}")
            if(header MATCHES "^([^/]+)/")
                set(to ${CMAKE_MATCH_1})
                if(to STREQUAL folder OR to IN_LIST below_${folder})
                    continue()
                endif()
            elseif(EXISTS ${APP}/${folder}/${header})
                continue()
            elseif(folder STREQUAL "field")
                if(header IN_LIST field_rules)
                    continue()
                endif()
            elseif(NOT folder STREQUAL "accessibility")
                continue()
            endif()
            list(APPEND broken "${folder}/${source}: #include \"${header}\"")
        endforeach()
    endforeach()
endforeach()

if(broken)
    list(JOIN broken "\n  " lines)
    message(FATAL_ERROR "Includes against the folders' direction:\n  ${lines}")
endif()
