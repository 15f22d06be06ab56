# Makes the files of a folder of the program that are missing there, and nothing else. A file that is
# there is the agent's (a database with its records, a pick list or a template edited, a setting
# changed): it is never removed, replaced or written, whatever changed in the sources since it was made.
# The program brings a database of an older layout up to date when it opens it.
#
#   cmake -DDEST=<folder>
#         [-DSCHEMAS=<folder of <name>.sql> -DSQLITE3=<sqlite3 shell> [-DROWS=<folder>]]
#         [-DFILES=<folder of the files copied as they are> [-DNAMES=<pattern of their names, * unless given>]]
#         -P makemissing.cmake
#
# Each <name>.sql makes <name>.mdb, with the rows of ROWS/<name>/<name>.csv when that file is there (a
# header line, then the rows in the table's order). A file is made under a temporary name in its folder
# and then linked to its own name only while that is still free, so a build cut short never leaves a
# half-made file under the real name, and a file put there meanwhile is kept.
cmake_minimum_required(VERSION 3.25)

if(NOT DEST)
    message(FATAL_ERROR "makemissing.cmake: no DEST folder given")
endif()
get_filename_component(DEST "${DEST}" ABSOLUTE)
file(MAKE_DIRECTORY "${DEST}")
include("${CMAKE_CURRENT_LIST_DIR}/literalpattern.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/orphanlogs.cmake")

# Temporary files are hidden and marked, so that the next run can drop what a cut run left behind.
set(mark ".making-")
literalpattern("${DEST}" destination)
file(GLOB leftovers LIST_DIRECTORIES false "${destination}/.*${mark}*")
if(leftovers)
    file(REMOVE ${leftovers})
endif()

function(temporaryname name result)
    string(RANDOM LENGTH 12 suffix)
    set(${result} "${DEST}/.${name}${mark}${suffix}" PARENT_SCOPE)
endfunction()

# Gives the finished temporary file its own name, which it takes only while free (a hard link, which
# fails where a file is): one made there meanwhile, by hand or by another build, is kept.
function(putinplace temporary name)
    file(RENAME "${temporary}" "${DEST}/${name}" RESULT result NO_REPLACE)
    file(REMOVE "${temporary}")
    if(result STREQUAL "NO_REPLACE")
        message(STATUS "Keeping the ${name} made meanwhile")
    elseif(NOT result EQUAL 0)
        message(FATAL_ERROR "Cannot make ${DEST}/${name}: ${result}")
    else()
        message(STATUS "Created ${name}")
    endif()
endfunction()

function(makedatabase schema)
    get_filename_component(name "${schema}" NAME_WE)
    ispresent("${DEST}/${name}.mdb" present)
    if(present)
        return()
    endif()
    temporaryname("${name}.mdb" temporary)
    # One transaction: all or nothing, and one write to the disk rather than one a statement. The
    # shell's CSV import binds each field, so no text becomes SQL.
    set(import)
    set(rows "${ROWS}/${name}/${name}.csv")
    if(ROWS AND EXISTS "${rows}")
        set(import ".import --csv --skip 1 \"${rows}\" table")
    endif()
    execute_process(COMMAND "${SQLITE3}" -bail "${temporary}" BEGIN ".read \"${schema}\"" ${import} COMMIT
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(REMOVE "${temporary}" "${temporary}-journal")
        message(FATAL_ERROR "Cannot make ${name}.mdb from ${schema}: sqlite3 ended with ${result}")
    endif()
    putinplace("${temporary}" "${name}.mdb")
endfunction()

function(copyfile source)
    get_filename_component(name "${source}" NAME)
    ispresent("${DEST}/${name}" present)
    if(present)
        return()
    endif()
    temporaryname("${name}" temporary)
    file(COPY_FILE "${source}" "${temporary}" RESULT result)
    if(NOT result EQUAL 0)
        file(REMOVE "${temporary}")
        message(FATAL_ERROR "Cannot copy ${source} to ${DEST}: ${result}")
    endif()
    putinplace("${temporary}" "${name}")
endfunction()

if(SCHEMAS)
    if(NOT SQLITE3)
        message(FATAL_ERROR "makemissing.cmake: SCHEMAS given without SQLITE3")
    endif()
    literalpattern("${SCHEMAS}" schemafolder)
    file(GLOB schemas LIST_DIRECTORIES false "${schemafolder}/*.sql")
    # A log left by a run that did not end cleanly holds changes of its database: SQLite would replay
    # it into a new database of that name, bringing old records back. Nothing is made until it is gone.
    set(names)
    foreach(schema IN LISTS schemas)
        get_filename_component(name "${schema}" NAME_WE)
        list(APPEND names "${name}.mdb")
    endforeach()
    orphanlogs("${DEST}" "${names}" orphans)
    if(orphans)
        orphanlogrefusal("${DEST}" "${orphans}" "Nothing was made." refusal)
        message(FATAL_ERROR "${refusal}")
    endif()
    foreach(schema IN LISTS schemas)
        makedatabase("${schema}")
    endforeach()
endif()

if(FILES)
    if(NOT NAMES)
        set(NAMES *)
    endif()
    literalpattern("${FILES}" filefolder)
    file(GLOB files LIST_DIRECTORIES false "${filefolder}/${NAMES}")
    foreach(file IN LISTS files)
        copyfile("${file}")
    endforeach()
endif()
