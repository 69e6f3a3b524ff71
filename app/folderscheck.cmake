# Checks folders.cmake itself: on a copy of app/ with one include planted at a time, the check
# passes every include the folders' direction allows and fails on, and names, every one it
# does not. Run as a script: cmake -DAPP=<app folder> -DWORK=<scratch folder> -P folderscheck.cmake
cmake_minimum_required(VERSION 3.25)

# Each entry: the file an include is planted in, and the include.
set(wrong
    "field/scene.cpp|#include \"window/formwindow.h\""
    "field/field.h|#include \"navigation/navigator.h\""
    "loop/driftclock.cpp|#include \"field/fielddisplay.h\""
    "loop/idlescheduler.h|#include \"look/artwork.h\""
    "look/typeface.cpp|#include \"desktop/bell.h\""
    "desktop/bell.cpp|#include \"field/field.h\""
    "window/formwindow.cpp|#include \"navigation/navigator.h\""
    "accessibility/fieldaccessible.cpp|#include \"field/field.h\""
    "accessibility/fieldaccessible.cpp|#include \"stagewindow.h\""
    "field/fielddisplay.cpp|#include \"drifttick.h\""
    "field/scene.h|#include \"stagewindow.h\""
    "field/fieldplaces.cpp|#include \"stages.h\""
    "field/field.cpp|#include <xcb/xcb.h>"
    "desktop/bell.h|#include <X11/Xlib.h>"
    "window/formwindow.cpp|#include \"desktop/canberraapi.h\""
    "navigation/navigator.cpp|#include <fontconfig/fontconfig.h>"
)
set(allowed
    "window/formwindow.cpp|#include \"field/field.h\""
    "navigation/navigator.cpp|#include \"window/formwindow.h\""
    "field/fielddisplay.cpp|#include \"loop/driftclock.h\""
    "window/formwindow.cpp|#include \"loop/idlescheduler.h\""
    "navigation/navigator.h|#include \"loop/idlescheduler.h\""
    "loop/driftclock.cpp|#include \"stagewindow.h\""
    "field/scene.cpp|#include \"look/typeface.h\""
    "desktop/startup.cpp|#include <xcb/xcb.h>"
    "look/typeface.cpp|#include <fontconfig/fontconfig.h>"
    "field/scene.cpp|#include \"stageview.h\""
    "field/fielddisplay.h|#include \"sprite.h\""
    "window/formwindow.cpp|#include \"drifttick.h\""
)

set(failures "")
foreach(kind wrong allowed)
    foreach(entry ${${kind}})
        string(REPLACE "|" ";" planted "${entry}")
        list(GET planted 0 file)
        list(GET planted 1 include)
        file(REMOVE_RECURSE ${WORK}/app)
        file(COPY ${APP}/ DESTINATION ${WORK}/app)
        file(APPEND ${WORK}/app/${file} "${include}\n")
        execute_process(COMMAND ${CMAKE_COMMAND} -DAPP=${WORK}/app -P ${APP}/folders.cmake
            RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
        string(REGEX REPLACE "^#include " "" named "${include}")
        string(FIND "${said}" "${file}: #include ${named}" at)
        if(kind STREQUAL "wrong" AND (result EQUAL 0 OR at LESS 0))
            list(APPEND failures "not named: ${file}: ${include}")
        elseif(kind STREQUAL "allowed" AND NOT result EQUAL 0)
            list(APPEND failures "refused: ${file}: ${include}")
        endif()
    endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK}/app)

if(failures)
    list(JOIN failures "\n  " lines)
    message(FATAL_ERROR "The folders' check is wrong:\n  ${lines}")
endif()
