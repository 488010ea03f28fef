# The layers of the program and what each may see. A layer is a folder of the source tree
# built as the static library varnel_<folder> ("/" as "_": model/plan is varnel_model_plan);
# it sees its own folder and the layers it names, nothing else. A layer may be cut into rooms,
# sub-folders that are layers of their own (varnel_layer_rooms).

# varnel_layer_name(<var> <folder>): the name of the folder's library, without varnel_.
function(varnel_layer_name var folder)
  string(REPLACE "/" "_" name "${folder}")
  set(${var} ${name} PARENT_SCOPE)
endfunction()

# varnel_layer(<folder> [SEES <layer>...]): the library, its include folder (holding only a
# link to <folder>) and its links to the layers it sees. The links are private, so that what
# a layer sees does not leak to the layers above it (svndump does not see the client
# through model); a program or test that uses a layer links it with varnel_sees().
function(varnel_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "SEES")
  varnel_layer_name(name ${folder})
  add_library(varnel_${name} STATIC)
  target_include_directories(varnel_${name} PUBLIC
                             "$<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/layers/${name}>")
  varnel_include_links(${CMAKE_BINARY_DIR}/layers/${name} ${folder})
  foreach(below IN LISTS LAYER_SEES)
    varnel_layer_name(belowName ${below})
    # Only a layer declared before it: so the layers, and the rooms of one, stay in one order
    # without a cycle.
    if(NOT TARGET varnel_${belowName})
      message(FATAL_ERROR "${folder} sees ${below}, which is not declared before it")
    endif()
    target_link_libraries(varnel_${name} PRIVATE varnel_${belowName})
  endforeach()
  set_property(GLOBAL PROPERTY VARNEL_SEES_${name} ${LAYER_SEES})
  varnel_folder_sees(${folder} ${folder} ${LAYER_SEES})
endfunction()

# varnel_layer_rooms(<folder> ROOMS <room>... SEES <layer>...): a layer cut into rooms, each
# declared before as varnel_layer(<folder>/<room> ...), lowest first. varnel_<folder> gathers
# them, so that a layer above links and sees the whole folder as one; the rooms' own rules
# hold between them. SEES names the layers outside the folder that the rooms see.
function(varnel_layer_rooms folder)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "ROOMS;SEES")
  add_library(varnel_${folder} INTERFACE)
  foreach(room IN LISTS LAYER_ROOMS)
    varnel_layer_name(roomName ${folder}/${room})
    if(NOT TARGET varnel_${roomName})
      message(FATAL_ERROR "the room ${folder}/${room} is not declared before ${folder}")
    endif()
    target_link_libraries(varnel_${folder} INTERFACE varnel_${roomName})
  endforeach()
  set_property(GLOBAL PROPERTY VARNEL_SEES_${folder} ${LAYER_SEES})
  # A source directly in the folder, in no room, sees the rooms and what they see.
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
  varnel_layer_name(layerName ${layer})
  get_property(below GLOBAL PROPERTY VARNEL_SEES_${layerName})
  foreach(folder IN ITEMS ${layer} ${below})
    varnel_layer_name(name ${folder})
    target_link_libraries(${target} ${scope} varnel_${name})
  endforeach()
endfunction()

# varnel_folder_sees(<folder> <allowed>...): what the sources of <folder> may include by
# "<path>": the folders named (and what lies below them), and single headers named by their
# path. A source belongs to the longest declared folder that holds it.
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
