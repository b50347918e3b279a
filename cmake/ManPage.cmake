# Puts the parameter list the render tool prints into a man page: each
# parameter becomes a tagged paragraph (.TP) with its ID in bold.
#
#   cmake -DTEMPLATE=page.1 -DPARAMETERS=parameters.txt -DOUTPUT=page.1 -P ManPage.cmake
#
# The template holds the line %PARAMETER_ENTRIES% where the list goes (not
# @...@, which configure_file would have emptied).

file(STRINGS "${PARAMETERS}" lines)
set(entries "")
foreach(line IN LISTS lines)
    if(line MATCHES "^  ([a-z_]+) +(.*)$")
        string(APPEND entries ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
    elseif(line MATCHES "^ +(.*)$")
        string(APPEND entries "${CMAKE_MATCH_1}\n")
    endif()
endforeach()
if(entries STREQUAL "")
    message(FATAL_ERROR "${PARAMETERS} lists no parameters")
endif()

file(READ "${TEMPLATE}" page)
string(FIND "${page}" "%PARAMETER_ENTRIES%\n" placeholder)
if(placeholder EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no line %PARAMETER_ENTRIES%")
endif()
string(REPLACE "%PARAMETER_ENTRIES%\n" "${entries}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
