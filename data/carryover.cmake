# Carries the agent's data and letter templates over, once, from the program folder of an earlier
# release (<repository>/build/program, which the build kept them in) into the agent's program folder;
# scripts/run calls it first, before anything is built or written.
#
#   cmake -DFROM=<old program folder> -DTO=<program folder> [-DREFUSALS=OUTPUT] -P carryover.cmake
#
# Only while the agent's data folder holds none of the databases, and never again once done (the note
# carriedover.txt in the program folder says when and what), so a reset never brings the old data back.
# A file that is there is never replaced, nor a log put beside a database that is there; the old folder
# is left as it was, a link is carried as a link, and what is copied is said. A database goes with its
# write-ahead log, its log index and its journal: a log can hold committed changes that are in no
# database file yet. One cut short is finished first (see programfolder.cmake).
#
# It stops, changing nothing, while a KELDO runs on the old folder, and while a log is in the data
# folder without its database (see orphanlogs.cmake), whether or not there is anything to carry: the
# install would stop there later. With REFUSALS=OUTPUT it says why on its standard output, as the plain
# sentences it is, and ends without an error, for scripts/run to stop with them.
cmake_minimum_required(VERSION 3.25)

if(NOT FROM OR NOT TO)
    message(FATAL_ERROR "carryover.cmake: FROM and TO must name the old and the new program folder")
endif()
get_filename_component(FROM "${FROM}" ABSOLUTE)
get_filename_component(TO "${TO}" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/programfolder.cmake")

holdprogramfolder("${TO}")
# The hidden folder an earlier release copied into, left by a run of it cut short: the old folder
# still has all it held.
file(REMOVE_RECURSE "${TO}/.carrying-over")

set(refusal)
finishcarryover("${TO}" refusal)
if(NOT refusal AND NOT EXISTS "${TO}/${carryovernote}" AND NOT EXISTS "${TO}/${carryoverrecord}")
    startcarryover("${FROM}" "${TO}" refusal)
    if(NOT refusal)
        finishcarryover("${TO}" refusal)
    endif()
endif()
if(NOT refusal)
    databasenames(names)
    orphanlogs("${TO}/data" "${names}" orphans)
    if(orphans)
        orphanlogrefusal("${TO}/data" "${orphans}" "Nothing was made." refusal)
    endif()
endif()

if(refusal AND REFUSALS STREQUAL "OUTPUT")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${refusal}")
elseif(refusal)
    message(FATAL_ERROR "${refusal}")
endif()
