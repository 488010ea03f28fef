# The Windows varnel-cli and the native one convert the sample repository, each beside the
# sample's mapping files; their dumps must be the same bytes, as they are, and with the times
# read in Europe/Berlin (both take the rules from the table built in, not from the system). Expects CLI, EMULATOR,
# NATIVE_CLI, SAMPLES and WORK (a folder of our own).

if(NOT EXISTS "${NATIVE_CLI}")
  message(FATAL_ERROR "no native varnel-cli at ${NATIVE_CLI}: build the native preset first "
                      "(scripts/test does), or set VARNEL_NATIVE_CLI")
endif()
file(REMOVE_RECURSE "${WORK}")

function(windows_path path out)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# convert(name program path-function): the program, its client libraries and the mapping
# files in WORK/name, run there on the sample with the options of RUN_OPTIONS; the dump is
# WORK/name.svndump.
function(convert name program path_of)
  set(folder "${WORK}/${name}")
  get_filename_component(bin "${program}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}/temp")
  file(COPY "${program}" "${bin}/GPVMain.Dll" "${bin}/GPVCCore.Dll" "${SAMPLES}/authormap.txt"
            "${SAMPLES}/mimetypes.txt" DESTINATION "${folder}")
  get_filename_component(exe "${program}" NAME)
  cmake_language(CALL ${path_of} "${SAMPLES}/repository" repository)
  cmake_language(CALL ${path_of} "${WORK}/${name}.svndump" dump)
  cmake_language(CALL ${path_of} "${folder}/temp" temp)
  execute_process(
    # wine-run preloads what wine needs; the sanitizers of the native build want to load first.
    COMMAND ${CMAKE_COMMAND} -E env --unset=TCSIM_BROWSE --unset=LD_PRELOAD "TCSIM_REPOSITORY=${repository}"
            "VARNEL_REGISTRY=${WORK}/registry" VARNEL_CODEPAGE=CP1252 ${ARGN} "${folder}/${exe}"
            --root 1 --root 2 --output "${dump}" --temp "${temp}" ${RUN_OPTIONS}
    WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT result STREQUAL "0" OR NOT out MATCHES "Conversion finished successfully")
    message(FATAL_ERROR "${name} varnel-cli: exit ${result}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

function(same_path path out)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# same_dump(native windows): the two dumps are the same bytes.
function(same_dump native windows)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${native}.svndump"
                          "${WORK}/${windows}.svndump" RESULT_VARIABLE differ)
  if(differ)
    execute_process(COMMAND diff -a "${WORK}/${native}.svndump" "${WORK}/${windows}.svndump"
                    OUTPUT_VARIABLE difference)
    string(SUBSTRING "${difference}" 0 3000 difference)
    message(FATAL_ERROR "the Windows dump ${windows} differs from the native one (< native, > "
                        "Windows):\n${difference}")
  endif()
endfunction()

set(RUN_OPTIONS "")
convert(native "${NATIVE_CLI}" same_path)
convert(windows "${CLI}" windows_path ${EMULATOR})
same_dump(native windows)

# Four client sessions, the program starting itself as their workers: the same bytes.
set(RUN_OPTIONS --jobs 4)
convert(windows-jobs "${CLI}" windows_path ${EMULATOR})
same_dump(native windows-jobs)
set(RUN_OPTIONS --time-zone Europe/Berlin)
convert(native-berlin "${NATIVE_CLI}" same_path)
convert(windows-berlin "${CLI}" windows_path ${EMULATOR})
same_dump(native-berlin windows-berlin)
# The zone changed the dates: a run that ignored the option would pass the comparison above.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/native.svndump"
                        "${WORK}/native-berlin.svndump" RESULT_VARIABLE differ)
if(NOT differ)
  message(FATAL_ERROR "--time-zone Europe/Berlin left the sample's dump as it was")
endif()
