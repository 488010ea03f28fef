# Runs cmake/CheckLayers.cmake over a tree made here, one include a case, and checks that it
# names exactly the includes that run up the layers. Expects CHECK and WORK (a folder of our
# own).

file(REMOVE_RECURSE "${WORK}")

# A folder cut into rooms (m/low below m/high), the folder itself, and a layer above it.
set(rules "low=low"
          "m/low=m/low,low"
          "m/high=m/high,m/low,low"
          "m=m,low"
          "top=top,m,low,low/Only.h")
list(JOIN rules "|" rules)

# file | included path | fault: the file's include, as the check must judge it.
set(cases
    "m/high/A.cpp|m/low/B.h|ok"            # a room below
    "m/high/A.cpp|m/high/C.h|ok"           # its own room
    "m/high/A.cpp|low/D.h|ok"              # a layer below the folder
    "m/high/A.cpp|Beside.h|ok"             # beside the file
    "m/high/A.cpp|tests/E.h|ok"            # outside the layers
    "m/low/F.cpp|m/high/G.h|fault"         # a room above
    "m/low/F.cpp|m/Loose.h|fault"          # the folder itself holds what the room may not see
    "m/low/F.cpp|m/lower/H.h|fault"        # a room whose name only begins like its own
    "m/low/F.cpp|top/I.h|fault"            # a layer above the folder
    "m/low/F.cpp|../J.h|fault"             # out of its folder
    "m/Loose.cpp|m/high/K.h|ok"            # the folder sees its rooms
    "top/L.cpp|m/high/A.h|ok"              # a layer above sees every room of the folder
    "top/L.cpp|low/Only.h|ok"              # a single header named
    "top/L.cpp|low/Other.h|ok"             # ... and the folder it lies in
    "low/M.cpp|m/low/B.h|fault"            # below the folder
)

set(expected "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 path)
  list(GET fields 2 verdict)
  file(APPEND "${WORK}/${file}" "#include \"${path}\"\n")
  if(verdict STREQUAL "fault")
    list(APPEND expected "${file}: \"${path}\"")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} "-DRULES=${rules}" -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_VARIABLE out)
set(text "${out}${err}")
set(failures "")
if(result EQUAL 0)
  list(APPEND failures "the check passed")
endif()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 path)
  list(GET fields 2 verdict)
  string(FIND "${text}" "${file}: \"${path}\"" at)
  if(verdict STREQUAL "fault" AND at EQUAL -1)
    list(APPEND failures "not named: ${file} including \"${path}\"")
  elseif(verdict STREQUAL "ok" AND NOT at EQUAL -1)
    list(APPEND failures "named, though allowed: ${file} including \"${path}\"")
  endif()
endforeach()

# Without the faults, the same tree passes.
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  file(REMOVE "${WORK}/${file}")
endforeach()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 path)
  list(GET fields 2 verdict)
  if(verdict STREQUAL "ok")
    file(APPEND "${WORK}/${file}" "#include \"${path}\"\n")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} "-DRULES=${rules}" -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT result EQUAL 0)
  list(APPEND failures "the allowed includes alone failed:\n${out}${err}")
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The layer check judged wrongly:\n  ${text}")
endif()
