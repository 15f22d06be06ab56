# A database's write-ahead log (<name>-wal) or rollback journal (<name>-journal) with no database beside
# it, as a run that did not end cleanly leaves it when the database is then removed. SQLite takes such a
# log for the database's own, so a database made or copied under that name would get the old changes
# back. Whoever would put a database there stops first, and leaves the log to the agent.

# Anything of that name counts as there, even a link that leads nowhere.
function(ispresent path result)
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The logs in folder whose database (one of the names given) is not there.
function(orphanlogs folder databases result)
    set(found)
    foreach(database IN LISTS databases)
        ispresent("${folder}/${database}" present)
        if(present)
            continue()
        endif()
        foreach(log -wal -journal)
            ispresent("${folder}/${database}${log}" present)
            if(present)
                list(APPEND found "${database}${log}")
            endif()
        endforeach()
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

# What stops the step: each log found and what to do with it, then what was left undone.
function(orphanlogrefusal folder orphans nothing result)
    set(text)
    foreach(log IN LISTS orphans)
        string(REGEX REPLACE "-(wal|journal)$" "" database "${log}")
        string(APPEND text "${folder}/${log} is the log of a ${database} that is not there: a new ${database} "
                           "beside it would take in the old changes it holds. With KELDO closed, remove "
                           "${folder}/${log} (or put its ${database} back), then run again.\n")
    endforeach()
    set(${result} "${text}${nothing}" PARENT_SCOPE)
endfunction()
