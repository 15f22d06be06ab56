# The install's data step: makes what is missing in the program folder's data/ and letters/ (see
# makemissing.cmake), after finishing a carry-over cut short (see programfolder.cmake), holding the
# folder the while.
#
#   cmake -DFOLDER=<program folder> -DSQLITE3=<sqlite3 shell> -P installdata.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT FOLDER OR NOT SQLITE3)
    message(FATAL_ERROR "installdata.cmake: FOLDER and SQLITE3 must name the program folder and the sqlite3 shell")
endif()
get_filename_component(FOLDER "${FOLDER}" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/programfolder.cmake")

holdprogramfolder("${FOLDER}")
set(refusal)
finishcarryover("${FOLDER}" refusal)
if(refusal)
    message(FATAL_ERROR "${refusal}")
endif()

set(sources "${CMAKE_CURRENT_LIST_DIR}")
get_filename_component(letters "${sources}/../letters" ABSOLUTE)
execute_process(COMMAND "${CMAKE_COMMAND}" "-DDEST=${FOLDER}/data" "-DSCHEMAS=${sources}/schema" "-DROWS=${sources}"
                        "-DSQLITE3=${SQLITE3}" "-DFILES=${sources}/files" -P "${sources}/makemissing.cmake"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" "-DDEST=${FOLDER}/letters" "-DFILES=${letters}" "-DNAMES=*.rtf"
                        -P "${sources}/makemissing.cmake"
                COMMAND_ERROR_IS_FATAL ANY)
