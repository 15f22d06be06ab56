# Carries the agent's data and letter templates over, once, from the program folder of an earlier
# release (<repository>/build/program, which the build kept them in) into the agent's program folder.
#
#   cmake -DFROM=<old program folder> -DTO=<program folder> -P carryover.cmake
#
# Only while the agent's data folder holds no database, and never again once done (the note
# carriedover.txt in the program folder says when and what), so a reset never brings the old data back.
# A file that is there is never replaced, the old folder is left as it was, and what is copied is said.
# A database goes with its write-ahead log, its log index and its journal: a log can hold committed
# changes that are in no database file yet. Everything is first copied into a hidden folder beside the
# data and then moved into place, the logs before their databases, so a run cut short leaves no database
# without its log.
cmake_minimum_required(VERSION 3.25)

if(NOT FROM OR NOT TO)
    message(FATAL_ERROR "carryover.cmake: FROM and TO must name the old and the new program folder")
endif()
get_filename_component(FROM "${FROM}" ABSOLUTE)
get_filename_component(TO "${TO}" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/orphanlogs.cmake")

set(note "${TO}/carriedover.txt")
set(staging "${TO}/.carrying-over")
# A run cut short while copying leaves its hidden folder, which holds nothing that is in place.
file(REMOVE_RECURSE "${staging}")

function(databasesin folder result)
    file(GLOB found LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*.mdb")
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

databasesin("${FROM}/data" old)
databasesin("${TO}/data" present)
if(NOT old OR present OR EXISTS "${note}")
    return()
endif()

# A KELDO still running on the old folder may be writing its databases and logs.
set(lock "${FROM}/data/keldo.lock")
find_program(FLOCK flock)
if(FLOCK AND EXISTS "${lock}")
    execute_process(COMMAND "${FLOCK}" --nonblock --shared --conflict-exit-code 75 "${lock}" true
                    RESULT_VARIABLE held OUTPUT_QUIET ERROR_QUIET)
    if(held EQUAL 75)
        message(FATAL_ERROR "KELDO is already running with the data folder ${FROM}/data. Close it first. "
                            "Nothing was copied.")
    endif()
endif()

orphanlogs("${TO}/data" "${old}" orphans)
if(orphans)
    refuseorphanlogs("${TO}/data" "${orphans}" "Nothing was copied.")
endif()

# What to copy, relative to the program folder: everything but the lock files, which hold nothing, and
# what a cut run of the data step left behind.
set(wanted)
set(kept)
foreach(sub data letters)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${FROM}" "${FROM}/${sub}/*")
    foreach(file IN LISTS files)
        get_filename_component(name "${file}" NAME)
        if(file MATCHES "^data/(keldo|letterpass)\\.lock$" OR name MATCHES "^\\..*\\.making-")
            continue()
        endif()
        if(EXISTS "${TO}/${file}" OR IS_SYMLINK "${TO}/${file}")
            list(APPEND kept "${file}")
        else()
            list(APPEND wanted "${file}")
        endif()
    endforeach()
endforeach()
# The databases last, after their logs.
set(databases "${wanted}")
list(FILTER databases INCLUDE REGEX "\\.mdb$")
list(FILTER wanted EXCLUDE REGEX "\\.mdb$")
list(APPEND wanted ${databases})

foreach(file IN LISTS wanted)
    get_filename_component(folder "${staging}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${FROM}/${file}" "${staging}/${file}" RESULT result)
    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${staging}")
        message(FATAL_ERROR "Cannot copy ${FROM}/${file} to ${TO}: ${result}\nNothing was copied.")
    endif()
endforeach()

set(copied)
foreach(file IN LISTS wanted)
    get_filename_component(folder "${TO}/${file}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(RENAME "${staging}/${file}" "${TO}/${file}" RESULT result NO_REPLACE)
    if(result STREQUAL "NO_REPLACE")
        list(APPEND kept "${file}")
    elseif(NOT result EQUAL 0)
        message(FATAL_ERROR "Cannot move ${staging}/${file} to ${TO}/${file}: ${result}")
    else()
        list(APPEND copied "${file}")
    endif()
endforeach()
file(REMOVE_RECURSE "${staging}")

string(TIMESTAMP now "%Y-%m-%d %H:%M")
list(SORT copied)
list(JOIN copied "\n  " copiedlines)
set(text "Carried over from ${FROM} into ${TO} (the old folder is left as it was):\n  ${copiedlines}\n")
if(kept)
    list(SORT kept)
    list(JOIN kept "\n  " keptlines)
    string(APPEND text "Kept, as they were already there:\n  ${keptlines}\n")
endif()
file(WRITE "${note}" "On ${now}. ${text}Not carried over again, even when the databases are removed.\n")
message(NOTICE "${text}")
