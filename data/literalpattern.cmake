# file(GLOB) reads the whole of its argument as a pattern, the folder too: a folder named "KELDO [office]"
# would be taken for "KELDO " and one of "o", "f", "i", "c" or "e", and match nothing. A folder's path goes
# into a pattern only through literalpattern, which makes each character of it match itself.
#
#   literalpattern("${folder}" pattern)
#   file(GLOB files "${pattern}/*.txt")

function(literalpattern path result)
    # A character in brackets is a class of that one character; a lone "]" already matches itself.
    string(REPLACE "[" "[[]" path "${path}")
    string(REPLACE "*" "[*]" path "${path}")
    string(REPLACE "?" "[?]" path "${path}")
    set(${result} "${path}" PARENT_SCOPE)
endfunction()
