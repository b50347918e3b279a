# Writes the Debian changelog of the package from CHANGELOG.md, newest entry
# first, and stops when the version being packaged has no entry there.
#
#   cmake -DCHANGELOG=CHANGELOG.md -DVERSION=1.0.0 -DPACKAGE=name
#         -DMAINTAINER="Name <mail>" -DOUTPUT=changelog -P DebianChangelog.cmake
#
# An entry is a heading "## VERSION - YYYY-MM-DD" followed by "- " items,
# which may continue on indented lines.

# CMake lists are separated by semicolons: hide the text's own while working.
set(semicolon "<semicolon>")
file(READ "${CHANGELOG}" text)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "`" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(entries "")
set(version "")
set(has_current_version FALSE)
set(items "")
set(item "")

# `newer` is how many newer entries share the date: each comes a minute
# earlier, so every entry's time is older than the one above it, as Debian
# requires of versions released on the same day.
function(debian_date iso_date newer out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" matched "${iso_date}")
    if(NOT matched)
        message(FATAL_ERROR "${CHANGELOG}: \"${iso_date}\" is not a date of the form YYYY-MM-DD")
    endif()
    # Around noon UTC keeps the weekday right whatever the reader's time zone.
    execute_process(COMMAND date -u -R -d "${iso_date} 12:00:00 UTC - ${newer} minutes"
        OUTPUT_VARIABLE formatted OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${formatted}" PARENT_SCOPE)
endfunction()

# Debian wants changelog lines of at most 80 characters: items are rewrapped
# to 78, continuation lines indented under the item's text.
function(wrap_item text out)
    string(REGEX REPLACE "[ \t]+" ";" words "${text}")
    set(wrapped "  *")
    set(line_length 3)
    foreach(word IN LISTS words)
        # A hidden semicolon is one character on the page.
        string(REPLACE "${semicolon}" ";" shown "${word}")
        string(LENGTH "${shown}" word_length)
        math(EXPR next_length "${line_length} + 1 + ${word_length}")
        if(next_length GREATER 78 AND line_length GREATER 4)
            string(APPEND wrapped "\n    ${word}")
            math(EXPR line_length "4 + ${word_length}")
        else()
            string(APPEND wrapped " ${word}")
            set(line_length ${next_length})
        endif()
    endforeach()
    set(${out} "${wrapped}\n" PARENT_SCOPE)
endfunction()

macro(close_item)
    if(NOT item STREQUAL "")
        wrap_item("${item}" wrapped)
        string(APPEND items "${wrapped}")
    endif()
    set(item "")
endmacro()

macro(close_entry)
    close_item()
    if(NOT version STREQUAL "")
        if(items STREQUAL "")
            message(FATAL_ERROR "${CHANGELOG}: version ${version} has no items")
        endif()
        if(NOT DEFINED entries_on_${date})
            set(entries_on_${date} 0)
        endif()
        debian_date("${date}" ${entries_on_${date}} stamp)
        math(EXPR entries_on_${date} "${entries_on_${date}} + 1")
        string(APPEND entries "${PACKAGE} (${version}) unstable; urgency=medium\n\n${items}\n -- ${MAINTAINER}  ${stamp}\n\n")
    endif()
    set(items "")
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9.]*) - ([0-9-]+)$")
        close_entry()
        set(version "${CMAKE_MATCH_1}")
        set(date "${CMAKE_MATCH_2}")
        if(version STREQUAL VERSION)
            set(has_current_version TRUE)
        endif()
    elseif(line MATCHES "^## ")
        message(FATAL_ERROR "${CHANGELOG}: heading \"${line}\" is not \"## VERSION - YYYY-MM-DD\"")
    elseif(NOT version STREQUAL "" AND line MATCHES "^- (.*)$")
        close_item()
        set(item "${CMAKE_MATCH_1}")
    elseif(NOT item STREQUAL "" AND line MATCHES "^  +(.*)$")
        string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
endforeach()
close_entry()

if(NOT has_current_version)
    message(FATAL_ERROR "${CHANGELOG} has no entry \"## ${VERSION} - YYYY-MM-DD\" for the version in project()")
endif()

string(REPLACE "${semicolon}" ";" entries "${entries}")
file(WRITE "${OUTPUT}" "${entries}")
