# The layers of the program and what each may see. A layer is a folder of the source tree
# built as the static library varnel_<folder>; it sees its own folder and the layers it
# names, nothing else.

# varnel_layer(<folder> [SEES <layer>...]): the library, its include folder (holding only a
# link to <folder>) and its links to the layers it sees. The links are private, so that what
# a layer sees does not leak to the layers above it (svndump does not see the client
# through model); a program or test that uses a layer links it with varnel_sees().
function(varnel_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SEES")
  add_library(varnel_${folder} STATIC)
  target_include_directories(varnel_${folder} PUBLIC
                             "$<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/layers/${folder}>")
  varnel_include_links(${CMAKE_BINARY_DIR}/layers/${folder} ${folder})
  foreach(below IN LISTS LAYER_SEES)
    target_link_libraries(varnel_${folder} PRIVATE varnel_${below})
  endforeach()
  set_property(GLOBAL PROPERTY VARNEL_SEES_${folder} ${LAYER_SEES})
  varnel_folder_sees(${folder} ${folder} ${LAYER_SEES})
endfunction()

# varnel_include_links(<dir> <path>...): <dir> holding a link to each source <path> (a folder
# or a single header) under the same relative name, so that "<path>" is found through <dir>
# and nothing beside it is.
function(varnel_include_links dir)
  foreach(path IN LISTS ARGN)
    get_filename_component(parent "${dir}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${dir}/${path}" SYMBOLIC)
  endforeach()
endfunction()

# varnel_sees(<target> <PUBLIC|PRIVATE> <layer>): <target> links <layer> and every layer
# that it sees, and so sees what that layer sees (the programs of a layer, tests, benchmarks).
function(varnel_sees target scope layer)
  get_property(below GLOBAL PROPERTY VARNEL_SEES_${layer})
  foreach(name IN ITEMS ${layer} ${below})
    target_link_libraries(${target} ${scope} varnel_${name})
  endforeach()
endfunction()

# varnel_folder_sees(<folder> <allowed>...): what the sources of <folder> may include by
# "<path>": the folders named, and single headers named by their path.
function(varnel_folder_sees folder)
  set_property(GLOBAL APPEND PROPERTY VARNEL_CHECKED_FOLDERS ${folder})
  set_property(GLOBAL PROPERTY VARNEL_FOLDER_SEES_${folder} ${ARGN})
endfunction()

# varnel_layer_check(): part of every build, once the folders are declared. Reads every source
# and header of the declared folders and fails on an include of a folder it may not see;
# headers that only a higher layer compiles are read too.
function(varnel_layer_check)
  get_property(folders GLOBAL PROPERTY VARNEL_CHECKED_FOLDERS)
  set(rules "")
  set(sources "")
  foreach(folder IN LISTS folders)
    get_property(allowed GLOBAL PROPERTY VARNEL_FOLDER_SEES_${folder})
    string(REPLACE ";" "," allowed "${allowed}")
    list(APPEND rules "${folder}=${allowed}")
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(APPEND sources ${found})
  endforeach()
  string(REPLACE ";" "|" rules "${rules}")
  set(stamp ${CMAKE_BINARY_DIR}/layers/checked.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DRULES=${rules}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that includes point down the layers"
    VERBATIM)
  add_custom_target(varnel_layer_check ALL DEPENDS ${stamp})
endfunction()
